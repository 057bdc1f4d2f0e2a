// Converts one PNG with the engine directly (no command line), for timing
// and memory measurements:
//   convert_bench <input.png> <output folder> [AUTO|DXT1|DXT5|BC7|NONE|BC4|BC5 [NORMAL|BEST]]
#include <cstdio>
#include <string>

#include "engine/convert.h"
#include "engine/dds/dds_save.h"
#include "settings/batch_job.h"
#include "settings/keywords.h"
#include "settings/paths.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr,
                     "usage: convert_bench <input.png> <output folder> [AUTO|DXT1|DXT5|BC7|NONE|BC4|BC5 [NORMAL|BEST]]\n");
        return 2;
    }
    BatchJob job;
    // The job starts from resetBatchJob's state, and only the input, the output folder with its
    // trailing slash, the extension and automatic bit depth are set over it.
    resetBatchJob(job);
    job.inputPath = argv[1];
    job.outputFolder = withTrailingSlash(argv[2]);
    job.outputExtension = "dds";
    job.autoBitDepth = true;
    ConversionSettings settings;
    // Each optional argument goes through its keyword table; with none given, the settings keep
    // their defaults.
    if (argc >= 4) settings.DDSCompression = KeywordToValue(kDdsCompression, argv[3]);
    if (argc == 5) settings.DDSQuality = KeywordToValue(kDdsQuality, argv[4]);
    initDdsWriter();
    const bool converted = convertFile(job, settings);
    // job.outputPath is read only after convertFile has run, and the 0 or 1 status lets a script
    // tell the two outcomes apart.
    std::printf("%s\n", converted ? job.outputPath.c_str() : "conversion failed");
    return converted ? 0 : 1;
}
