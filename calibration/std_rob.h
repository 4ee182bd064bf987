// std_rob.h - the standard curves that fit one curve to all rows of a list
// instead of joining neighbouring rows: the robust four-parameter sigmoid
// (iteratively reweighted least squares with sine weights, so that a wrong
// standard loses its influence) and the least-squares straight line; with
// the small numerical tools they use.
#pragma once

#include "calibration/std_list.h"

#include <cstdint>

// std_rob_data: one robust fit and its queries. The fit overwrites x with
// the transformed positions X = (x - x[0] + 0.01) x 100.
struct std_rob_data {
    double* y;         // count standard values
    double* x;         // count relative positions (position / the largest y)
    int32_t count;     // points of the fit
    int32_t num_query; // query points
    double* query;     // num_query relative positions
    double* results;   // num_query values out; -STD_BIG_FLOAT where there is none
};

// std_robust_interpolation: the Robust curve value = a + b / (1 + c X^d) of
// the list's rows at image point (x, y) (positions taken at column x and
// divided by the largest marker y, or y when larger; the points ordered by
// decreasing value). 0.0 for a null list, fewer than 2 markers, or when the
// work table cannot be allocated; -STD_BIG_FLOAT when the fit fails (fewer
// than 4 rows, singular normal equations, parameters that stop being
// finite) or its result is not finite or is negative. Cleans a dirty list;
// otherwise leaves it as it is.
double std_robust_interpolation(STDLIST* list, double x, double y);

// std_rob_fit: fits the model to the request's points and evaluates every
// query with the parameters from before the last step: -STD_BIG_FLOAT for a
// query lying more than 0.01 before the first point (X < 0) or giving a
// value that is not finite. At most 100 rounds; a round that moves the
// parameters by 1e-5 or less in relative terms (summed) is the last. 1; 0
// (results untouched) for fewer than 4 points, singular normal equations
// or parameters that stop being finite.
int std_rob_fit(std_rob_data* request);

// std_rob_weights: the sine weights of one round for n residuals: with s =
// 2.1 x the median of the absolute residuals (abs_residuals, sorted
// ascending here; the mean of the two middle ones for an even n), and u = r
// / s, the weight is 0 when |u| > pi, 1 when r = 0, else sin(u) / u.
void std_rob_weights(int n, double* weights, double* abs_residuals, const double* residuals);

// mt_invert4: the inverse of a 4 x 4 matrix by Gauss-Jordan elimination with
// full pivoting into result. 1; 0 (result untouched) when the largest
// remaining pivot is 1e-15 or less in magnitude, or an entry is not finite.
int mt_invert4(const double matrix[4][4], double result[4][4]);

// mt_find_kth: Hoare's selection on array[left .. right]: moves the k-th
// smallest of them (k from 1) to index left + k - 1, the smaller ones
// before it and the larger after, and returns it. With k = 1 it moves the
// smallest to left, so calls with left = 0 .. n - 1 and right = n - 1 sort
// the array ascending. 0.0 with nothing moved for a null array or a k
// outside 1 .. right - left + 1.
double mt_find_kth(int left, int right, int k, double* array);

// std_regress_interpolation: the Regression curve, the least-squares line
// of the row values on their relative positions (position - ymin) / (ymax
// - ymin), at image point (x, y); ymin and ymax are the smallest and the
// largest rounded marker y (ymax at least 0), both widened to take trunc(y).
// -STD_BIG_FLOAT when ymax = ymin, the regression fails, its result is not
// finite, or a work table cannot be allocated (reported).
double std_regress_interpolation(STDLIST* list, double x, double y);

// mt_regress: the least-squares line v = A + B rf over n points, evaluated
// at the num_query positions query, in a new table *results (kx_free by the
// caller). 1; 0 with *results null for n <= 0, for positions without spread
// (n Sum(rf^2) - Sum(rf)^2 is 0, or within rounding of 0), a line that is
// not finite, or when the table cannot be allocated.
int mt_regress(const double* rf, const double* v, int n, const double* query, double** results,
               int num_query);
