/*
 * Returns a BatchJob to its starting state before a run, with a fresh number behind %rnd% and the
 * running number back at 1.
 */
#include "settings/batch_job.h"

#include "settings/random_number.h"

int drawRandomNumber() { return randomBetween(1, 99999); }

void resetBatchJob(BatchJob& job) {
    job.files.clear();
    job.cliMode = false;
    job.runMode = RunMode::Normal;
    job.inputArgument.clear();
    job.quiet = false;
    job.lineForEachFailure = false;
    job.outputFolder.clear();
    job.outputExtension.clear();
    job.targetBitDepth = 0;
    job.autoBitDepth = false;
    // Only the pointer is dropped; the font it pointed at is not freed here.
    job.watermarkFont = nullptr;
    job.randomNumber = drawRandomNumber();
    job.sequenceNumber = 1;
    job.inputPath.clear();
    job.inputSubfolder.clear();
    job.sourceBitDepth = 0;
    job.outputPath.clear();
    job.tempPath.clear();
    job.nameOutput = nullptr;
}
