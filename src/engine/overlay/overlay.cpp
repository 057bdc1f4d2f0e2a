/*
 * Composites an overlay onto the image, keeping the image when anything is null or fails.
 */
#include "engine/overlay/overlay.h"

ImagePtr compositeOver(ImagePtr image, FIBITMAP* overlay) {
    if (!image || !overlay) return image;
    ImagePtr composite(FreeImage_Composite(overlay, FALSE, nullptr, image.get()));
    return composite ? std::move(composite) : std::move(image);
}
