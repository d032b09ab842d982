// ardix-fft-wisdom OUT.cpp: a build step. Plans the trackers' transforms as the plug-in does and
// writes FFTW's wisdom about them as a C++ string, which the plug-in imports before it plans:
// planning then takes a tenth of a millisecond instead of several. The wisdom names the plans
// FFTW estimates best here; FFTW takes it only where its own solvers are the same (the same
// FFTW, the same SIMD), and plans from scratch elsewhere.

#include "analysis/RealFftPlan.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: ardix-fft-wisdom OUT.cpp\n");
        return 2;
    }

    for (int order : merok::trackerFftOrders)
    {
        fftwf_destroy_plan (merok::planRealForwardTransform (order));
        fftwf_destroy_plan (merok::planRealForwardTransformOutOfPlace (order));
    }

    char* wisdom = fftwf_export_wisdom_to_string();
    if (wisdom == nullptr || std::strstr (wisdom, ")wisdom\"") != nullptr)
        return 1;

    std::FILE* out = std::fopen (argv[1], "w");
    if (out == nullptr)
        return 1;
    std::fprintf (out, "// Made at build time by tools/fft-wisdom: FFTW's wisdom about the trackers' transforms.\n"
                       "namespace merok { extern const char* const fftWisdom; const char* const fftWisdom = R\"wisdom(%s)wisdom\"; }\n",
                  wisdom);
    const bool written = std::fclose (out) == 0;

    std::free (wisdom);
    fftwf_cleanup();
    return written ? 0 : 1;
}
