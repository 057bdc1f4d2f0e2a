// What is asked of the stage table as a whole.
#include "engine/stages/stages.h"

#include <algorithm>
#include <utility>

ImagePtr runStages(ImagePtr image, std::span<const StageRow> stages, const ConversionSettings& settings,
                   BatchJob& job) {
    // A null from any stage reaches the end, since stages pass null through.
    for (const StageRow& stage : stages) image = stage.apply(std::move(image), settings, job);
    return image;
}

bool everyStageLeavesAsIs(const ConversionSettings& settings, const BatchJob& job, ImageExtent size) {
    // Checks all of kStageOrder, stopping at the first stage that changes the picture.
    return std::ranges::all_of(kStageOrder, [&](const StageRow& stage) { return stage.leavesAsIs(settings, job, size); });
}
