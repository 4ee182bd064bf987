// pending.cpp - functions whose modules are not built yet, with the least
// behaviour that keeps their callers sound. Each is deleted when its module
// arrives; what remains here is the list of what is left.

#include "core/sl_code.h"
#include "imagefiles/io_jpeg.h"

// The pad is fixed by the strip image layout, whoever builds the import.
int io_jpeg_das_top_pad() {
    return 25;
}
