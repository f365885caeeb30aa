#pragma once
// Work the image paths did on the calling thread, counted as they do it: what a hostile image
// costs, told in units no machine's speed or load changes.

namespace ZvUI {

struct UIImageWork {
    // Encoded bytes handed to the image check.
    long long checkedBytes = 0;
    // PNG data the check inflated.
    long long inflatedBytes = 0;
    // Decoders started on checked bytes: ours, GDI+, GDI's bitmap from a dropped DIB or BMP file,
    // and a metafile's playback.
    long long decodes = 0;
    // What those decoders were let make: the pixels of each picture (its first frame for GDI+),
    // and for a metafile what the check counts its records to draw.
    long long decodedPixels = 0;
    // Blits of images into a target, and the target pixels they covered.
    long long blits = 0;
    long long blitPixels = 0;

    UIImageWork operator-(const UIImageWork& before) const
    {
        UIImageWork d;
        d.checkedBytes = checkedBytes - before.checkedBytes;
        d.inflatedBytes = inflatedBytes - before.inflatedBytes;
        d.decodes = decodes - before.decodes;
        d.decodedPixels = decodedPixels - before.decodedPixels;
        d.blits = blits - before.blits;
        d.blitPixels = blitPixels - before.blitPixels;
        return d;
    }
};

// The calling thread's totals since it started.
UIImageWork ImageWorkSoFar();

// For the image paths: each adds to the calling thread's totals.
void CountImageChecked(long long bytes);
void CountImageInflated(long long bytes);
void CountImageDecode(long long pixels);
void CountImageBlit(long long width, long long height);

} // namespace ZvUI
