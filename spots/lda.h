// lda.h - the two-group linear discriminant analysis of NSF installations.
// At start-up in NSF mode lda_main runs it once on a built-in table of 18
// observations of 16 variables and writes the variance/covariance matrix,
// its inverse and the projection of every observation onto the
// discriminant axis to the trace; nothing else reads the results. The
// analysis itself takes any N observations (at most 18) of M variables (at
// most 16), each in group 1 or 2 or left out (group 0).
#pragma once

enum { LDA_MAX_OBS = 18, LDA_MAX_VARS = 16 };

// lda results.
enum { LDA_DONE = 0, LDA_BAD_INPUT = 1, LDA_SINGULAR = 2 };

// LDA_DATA: the one working record of the analysis.
struct LDA_DATA {
    double data[LDA_MAX_VARS][LDA_MAX_OBS]; // variable k of observation i; lda puts the
                                            // projection of i into data[0][i]
    int group[LDA_MAX_OBS];                 // 1, 2, or 0 (left out)
    double mean[LDA_MAX_VARS];     // mean over the used observations, then the midpoint of the
                                   // two group means
    double gmean[LDA_MAX_VARS][2]; // mean of each variable in group 1 and in group 2
    int gcount[2];                 // observations in each group
    double matrix[LDA_MAX_VARS][LDA_MAX_VARS]; // total variance/covariance, inverted in place
    double diff[LDA_MAX_VARS];                 // group-1 mean minus group-2 mean
    int pivot_row[LDA_MAX_VARS];               // interchanges recorded by the inversion
    int pivot_col[LDA_MAX_VARS];               //
    double row[LDA_MAX_VARS];                  // the observation being projected
    double proj[LDA_MAX_OBS];                  // projection of each observation
};

// lda_data: the working record (one static instance, zero at start).
LDA_DATA* lda_data();

// lda_main: copies the built-in table into the record, traces its rows,
// regroups observations 0-12 as group 1 and 13-17 as group 2 and runs
// lda(18, 16, 3); the result of lda, traced as "iErr %d".
int lda_main();

// lda: the analysis of the first N observations and M variables of the
// record. LDA_DONE with the projections made; LDA_BAD_INPUT when N is
// outside 1..18, M outside 1..16, a group is outside 0..2, no observation
// is used, or either group is empty; LDA_SINGULAR when the determinant of
// the covariance matrix is below 0.00001 in magnitude (nothing projected).
// With iPrint 3 the matrix, its inverse and the projections are traced;
// otherwise only the determinant and the verdicts.
int lda(int N, int M, int iPrint);

// lda_lmtinv: inverts the top-left M x M of the record's matrix in place
// (Gauss-Jordan with full pivoting, the interchanges recorded in
// pivot_row and pivot_col) and returns its determinant; 0 when a pivot is
// exactly 0 (the matrix is then left part-way).
double lda_lmtinv(int M, int* pivot_row, int* pivot_col);

// lda_lprojx: the projection of each of the N observations onto the
// discriminant axis, (x - mean)' inverse diff, into proj and data[0].
void lda_lprojx(int N, int M);

// lda_loutfmt: traces the M x M matrix under its title: iMAT 1 the
// covariance ("Variance/Covariance Matrix"), 2 its inverse.
void lda_loutfmt(int iMAT, int M);

// lda_loutpx: traces the projections of the N observations.
void lda_loutpx(int N, int M);
