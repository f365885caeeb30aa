#pragma once
// Test helper: the image work the calling thread did since construction, as the image paths
// count it (bytes checked and inflated, decodes, pixels decoded and blitted).

#include "render/UIImageWork.h"

class ImageWorkSince {
public:
    ImageWorkSince() : m_start(ZvUI::ImageWorkSoFar()) {}
    ZvUI::UIImageWork Get() const { return ZvUI::ImageWorkSoFar() - m_start; }

private:
    ZvUI::UIImageWork m_start;
};

// The image check inflates PNG data 32 KB at a time and stops at the first chunk past what the
// rows need: a refusal of inflated data costs at most that chunk more.
constexpr long long kInflateChunk = 32 * 1024;
