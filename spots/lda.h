// lda.h - the linear discriminant analysis of NSF installations.
#pragma once

// lda_main: prepares the discriminant analysis once at start-up; its
// result is only traced.
int lda_main();
