// lda.cpp - the two-group linear discriminant analysis (see lda.h).
//
// The axis is the inverse of the total variance/covariance matrix (sums of
// products about the overall mean, divided by the number of observations
// used) applied to the difference of the two group means; an
// observation's projection is its distance from the midpoint of the group
// means along that axis. The inversion is Gauss-Jordan in place with full
// pivoting: rows and columns are interchanged with one of the two moved
// lines negated, so the product of the pivots is the determinant, sign
// included, and the interchanges are undone at the end in reverse order.
//
// Everything works on the one static record; all output goes to the
// trace. The sizes are small and fixed (18 x 16), so nothing is allocated.

#include "spots/lda.h"

#include "core/sl_code.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

LDA_DATA s_lda;

// The built-in table: the group the table gives and the 16 variables of
// each of the 18 observations.
struct LDA_ROW {
    int group;
    double v[LDA_MAX_VARS];
};
const LDA_ROW kTable[LDA_MAX_OBS] = {
    {1, {3, 3, 3, 3, 3, 3, 35, 45, 53, 55, 58, 113, 113, 86, 67, 90}},
    {1, {3.5, 3.5, 4, 4, 4.5, 4.5, 46, 59, 63, 58, 58, 125, 126, 110, 78, 97}},
    {1, {4, 4, 4.5, 4.5, 5, 5, 48, 60, 68, 65, 65, 123, 123, 117, 87, 108}},
    {1, {5, 5, 5, 5.5, 5.5, 5.5, 46, 63, 70, 64, 63, 116, 119, 115, 97, 112}},
    {1, {6, 6, 6, 6, 6.5, 6.5, 51, 69, 77, 70, 71, 120, 122, 122, 96, 123}},
    {1, {11, 11, 11, 11, 11, 11, 64, 75, 81, 79, 79, 112, 114, 113, 98, 115}},
    {1, {20, 20, 20, 20, 20, 20, 76, 86, 93, 92, 91, 104, 104.5, 107, 97.5, 104}},
    {2, {30, 30, 30, 30, 30.1, 30.2, 84, 96, 98, 99, 96, 101, 102, 99, 94, 99}},
    {2, {30, 33.4, 36.8, 40, 43, 45.6, 100, 106, 106, 108, 101, 99, 98, 99, 95, 95}},
    {2, {42, 44, 46, 48, 50, 51, 109, 111, 110, 110, 103, 95.5, 95.5, 95, 92.5, 92}},
    {2, {60, 61.7, 63.5, 65.5, 67.3, 69.2, 122, 124, 124, 121, 103, 93.2, 92.5, 92.2, 90, 90.8}},
    {2, {70, 70.1, 70.2, 70.3, 70.4, 70.5, 137, 132, 134, 128, 101, 91.7, 90.2, 88.8, 87.3, 85.8}},
    {2, {78, 77.6, 77.2, 76.8, 76.4, 76, 167, 159, 152, 144, 103, 89.8, 87.7, 85.7, 83.7, 81.8}},
    {2,
     {98.9, 97.8, 96.7, 95.5, 94.3, 93.2, 183, 172, 162, 152, 102, 87.5, 85.3, 83.3, 81.3, 79.3}},
    {2, {160, 157, 155, 152, 149, 147, 186, 175, 165, 156, 120, 87, 84.9, 82.8, 80.8, 79}},
    {2, {272, 266, 260, 254, 248, 242, 192, 182, 170, 159, 131, 88, 85.8, 83.7, 81.6, 79.6}},
    {2, {382, 372, 362, 352, 343, 333, 205, 192, 178, 166, 138, 86.2, 84, 82, 79.8, 77.5}},
    {2, {770, 740, 710, 680, 650, 618, 226, 207, 195, 180, 160, 82.9, 80.2, 77.7, 75.2, 72.7}},
};

// The regrouping lda_main analyses: the first 13 observations against
// the last 5.
constexpr int kFirstGroupSize = 13;

constexpr double kSingular = 0.00001;

} // namespace

LDA_DATA* lda_data() {
    return &s_lda;
}

int lda_main() {
    SLOG("lda_main", SLOG_ENTRY, "");
    for (int i = 0; i < LDA_MAX_OBS; i++) {
        const double* v = kTable[i].v;
        for (int k = 0; k < LDA_MAX_VARS; k++)
            s_lda.data[k][i] = v[k];
        s_lda.group[i] = kTable[i].group;
        SLOG("lda_main", SLOG_DETAIL4,
             "[%2d] %d %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f "
             "%7.1f %7.1f %7.1f %7.1f",
             i, kTable[i].group, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
             v[11], v[12], v[13], v[14], v[15]);
    }
    for (int i = 0; i < LDA_MAX_OBS; i++)
        s_lda.group[i] = i < kFirstGroupSize ? 1 : 2;
    const int err = lda(LDA_MAX_OBS, LDA_MAX_VARS, 3);
    SLOG("lda_main", SLOG_EXIT, "iErr %d", err);
    return err;
}

int lda(int N, int M, int iPrint) {
    SLOG("lda", SLOG_ENTRY, "N %d, M %d, iPrint %d", N, M, iPrint);
    LDA_DATA& d = s_lda;
    // the record holds no more than its arrays
    if (N < 1 || N > LDA_MAX_OBS || M < 1 || M > LDA_MAX_VARS) {
        SLOG("lda", SLOG_EXIT, "Bad input N %d, M %d, 1", N, M);
        return LDA_BAD_INPUT;
    }
    // 1. groups: 0 leaves an observation out, 1 and 2 are the groups
    int neff = 0;
    for (int i = 0; i < N; i++) {
        if (d.group[i] < 0 || d.group[i] > 2) {
            SLOG("lda", SLOG_EXIT, "Bad input GP[%2d], 1", i);
            return LDA_BAD_INPUT;
        }
        if (d.group[i] != 0) neff++;
    }
    if (neff == 0) {
        SLOG("lda", SLOG_EXIT, "Bad input, NEFF = 0, 1");
        return LDA_BAD_INPUT;
    }
    // 4 (first). group counts: a group without observations has no mean
    d.gcount[0] = d.gcount[1] = 0;
    for (int i = 0; i < N; i++)
        if (d.group[i] != 0) d.gcount[d.group[i] - 1]++;
    for (int g = 0; g < 2; g++) {
        if (d.gcount[g] == 0) {
            SLOG("lda", SLOG_EXIT, "Bad input, group %d empty, 1", g + 1);
            return LDA_BAD_INPUT;
        }
    }
    // 2. means over the used observations
    for (int k = 0; k < M; k++) {
        double sum = 0.0;
        for (int i = 0; i < N; i++)
            if (d.group[i] != 0) sum += d.data[k][i];
        d.mean[k] = sum / neff;
    }
    // 3. total variance/covariance about those means
    for (int k = 0; k < M; k++) {
        for (int l = 0; l < M; l++) {
            double sum = 0.0;
            for (int i = 0; i < N; i++)
                if (d.group[i] != 0) sum += (d.data[l][i] - d.mean[l]) * (d.data[k][i] - d.mean[k]);
            d.matrix[k][l] = sum / neff;
        }
    }
    // 4. group means
    for (int k = 0; k < M; k++) {
        double sum[2] = {0.0, 0.0};
        for (int i = 0; i < N; i++)
            if (d.group[i] != 0) sum[d.group[i] - 1] += d.data[k][i];
        for (int g = 0; g < 2; g++)
            d.gmean[k][g] = sum[g] / d.gcount[g];
    }
    // 5-7. the inverse and its determinant
    if (iPrint == 3) lda_loutfmt(1, M);
    const double D = lda_lmtinv(M, d.pivot_row, d.pivot_col);
    SLOG("lda", SLOG_DETAIL4, "D %12.6f", D);
    if (std::fabs(D) < kSingular) {
        SLOG("lda", SLOG_EXIT, "Singular Var/Covar, 2");
        return LDA_SINGULAR;
    }
    if (iPrint == 3) lda_loutfmt(2, M);
    // 8. the axis and the midpoint of the groups
    for (int k = 0; k < M; k++) {
        d.diff[k] = d.gmean[k][0] - d.gmean[k][1];
        d.mean[k] = (d.gmean[k][0] + d.gmean[k][1]) * 0.5;
    }
    // 9. the projections
    lda_lprojx(N, M);
    if (iPrint == 3) lda_loutpx(N, M);
    SLOG("lda", SLOG_EXIT, "0");
    return LDA_DONE;
}

double lda_lmtinv(int M, int* pivot_row, int* pivot_col) {
    SLOG("lda_lmtinv", SLOG_ENTRY, "M %d", M);
    if (M < 1 || M > LDA_MAX_VARS || !pivot_row || !pivot_col) {
        SLOG("lda_lmtinv", SLOG_EXIT, "bad M %d, DET 0.0", M);
        return 0.0;
    }
    double(&a)[LDA_MAX_VARS][LDA_MAX_VARS] = s_lda.matrix;
    double det = 1.0;
    for (int k = 0; k < M; k++) {
        // a. the largest element left, column by column; a later tie wins
        double big = 0.0;
        pivot_row[k] = pivot_col[k] = k;
        for (int j = k; j < M; j++) {
            for (int i = k; i < M; i++) {
                if (std::fabs(a[i][j]) >= std::fabs(big)) {
                    big = a[i][j];
                    pivot_row[k] = i;
                    pivot_col[k] = j;
                }
            }
        }
        if (big == 0.0) {
            SLOG("lda_lmtinv", SLOG_EXIT, "AMAX 0.0 for kdx %d, DET 0.0", k);
            return 0.0;
        }
        // b. the pivot into place; the line moved out of k changes sign
        if (const int p = pivot_row[k]; p != k) {
            for (int j = 0; j < M; j++) {
                const double hold = -a[k][j];
                a[k][j] = a[p][j];
                a[p][j] = hold;
            }
        }
        if (const int p = pivot_col[k]; p != k) {
            for (int i = 0; i < M; i++) {
                const double hold = -a[i][k];
                a[i][k] = a[i][p];
                a[i][p] = hold;
            }
        }
        // c. the pivot's column divided by minus the pivot
        for (int i = 0; i < M; i++)
            if (i != k) a[i][k] /= -big;
        // d. the rest reduced
        for (int i = 0; i < M; i++) {
            if (i == k) continue;
            const double hold = a[i][k];
            for (int j = 0; j < M; j++)
                if (j != k) a[i][j] += hold * a[k][j];
        }
        // e. the pivot's row divided by the pivot
        for (int j = 0; j < M; j++)
            if (j != k) a[k][j] /= big;
        // f.
        det *= big;
        a[k][k] = 1.0 / big;
    }
    SLOG("lda_lmtinv", SLOG_DETAIL4, "restore ordering of matrix");
    for (int k = M - 2; k >= 0; k--) {
        if (const int i = pivot_row[k]; i > k) {
            for (int j = 0; j < M; j++) {
                const double hold = a[j][k];
                a[j][k] = -a[j][i];
                a[j][i] = hold;
            }
        }
        if (const int j = pivot_col[k]; j > k) {
            for (int i = 0; i < M; i++) {
                const double hold = a[k][i];
                a[k][i] = -a[j][i];
                a[j][i] = hold;
            }
        }
    }
    SLOG("lda_lmtinv", SLOG_EXIT, "DET %f", det);
    return det;
}

void lda_lprojx(int N, int M) {
    LDA_DATA& d = s_lda;
    if (N < 1 || N > LDA_MAX_OBS || M < 1 || M > LDA_MAX_VARS) return;
    // the axis, inverse x diff, is the same for every observation
    double axis[LDA_MAX_VARS];
    for (int k = 0; k < M; k++) {
        double sum = 0.0;
        for (int l = 0; l < M; l++)
            sum += d.matrix[l][k] * d.diff[l];
        axis[k] = sum;
    }
    for (int i = 0; i < N; i++) {
        for (int k = 0; k < M; k++)
            d.row[k] = d.data[k][i];
        double p = 0.0;
        for (int k = 0; k < M; k++)
            p += (d.row[k] - d.mean[k]) * axis[k];
        d.proj[i] = p;
        d.data[0][i] = p;
    }
}

void lda_loutfmt(int iMAT, int M) {
    if (M < 1 || M > LDA_MAX_VARS) return;
    SLOG("lda_loutfmt", SLOG_DETAIL4, "%s",
         iMAT == 1 ? "Variance/Covariance Matrix" : "Inverse Var/Cov Matrix");
    for (int k = 0; k < M; k++) {
        std::string line;
        for (int l = 0; l < M; l++) {
            char value[64];
            std::snprintf(value, sizeof value, " %14.4f", s_lda.matrix[k][l]);
            line += value;
        }
        SLOG("lda_loutfmt", SLOG_DETAIL4, "[%2d] %s", k, line.c_str());
    }
}

void lda_loutpx(int N, int M) {
    (void)M;
    if (N < 1 || N > LDA_MAX_OBS) return;
    SLOG("lda_loutpx", SLOG_DETAIL4, "Projections of Row-Points");
    SLOG("lda_loutpx", SLOG_DETAIL4, " Object    Projn");
    SLOG("lda_loutpx", SLOG_DETAIL4, " ------  --------");
    for (int i = 0; i < N; i++)
        SLOG("lda_loutpx", SLOG_DETAIL4, " %5d  %8.4f", i, s_lda.proj[i]);
}
