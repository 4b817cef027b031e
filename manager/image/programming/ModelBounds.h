#pragma once

struct EcrConfigImage;

// The model's counts held within the image's tables. A register or a data
// file may announce more departments, header lines or PLUs than any table
// holds; programming walks only what exists.
struct ModelBounds {
    int headerLines;
    int lineLen;
    int vatRates;
    int departments;
    int currencies;
    int cashiers;
    int cashierNameLen;
    int pluCount;
    int plusInUse;

    static ModelBounds Of(const EcrConfigImage& image);
};
