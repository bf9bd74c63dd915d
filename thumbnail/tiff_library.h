// The libtiff functions the TIFF image decoder calls, reached through one table. Where libtiff
// is a shared library (MORVANE_LIBTIFF_SONAME is defined) it is opened at the first use instead
// of at program start: with the codec libraries it brings along (WebP, zstd, LZMA, LERC, JBIG,
// libdeflate) it was most of the start-up time of a process that never decodes a TIFF image,
// such as an info request or a thumbnail answered from the cache. Where libtiff is linked in
// (the Windows build), the table holds the functions themselves.
#pragma once

#include <tiffio.h>

namespace morvane {

#define MORVANE_TIFF_FUNCTIONS(X)                                                                         \
  X(TIFFSetErrorHandler) X(TIFFSetWarningHandler) X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree)           \
  X(TIFFOpenOptionsSetMaxSingleMemAlloc) X(TIFFOpenOptionsSetErrorHandlerExtR)                            \
  X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFClientOpenExt) X(TIFFClose) X(TIFFNumberOfDirectories)    \
  X(TIFFSetDirectory) X(TIFFIsTiled) X(TIFFGetField) X(TIFFGetFieldDefaulted) X(TIFFRGBAImageOK)          \
  X(TIFFRGBAImageBegin) X(TIFFRGBAImageGet) X(TIFFRGBAImageEnd)

struct TTiffLibrary {
#define MORVANE_TIFF_POINTER(name) decltype(&::name) name = nullptr;
  MORVANE_TIFF_FUNCTIONS(MORVANE_TIFF_POINTER)
#undef MORVANE_TIFF_POINTER
};

// The table, made once per process; nullptr when libtiff cannot be opened or lacks a function,
// in which case no TIFF image is decoded.
const TTiffLibrary* TiffLibrary();

}  // namespace morvane
