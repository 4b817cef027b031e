#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/ProgrammingLines.h"
#include "image/programming/Encoders.h"
#include "image/programming/ModelBounds.h"
#include "image/programming/PluValues.h"
#include "image/programming/SectionCaptions.h"
#include "image/programming/SectionWalk.h"

#include <functional>

namespace {

struct Pass {
    SectionCode code;
    int caption;
    // Whether PLU n is to be sent in this pass.
    std::function<bool(int)> mustSend;
    std::function<EcrRecord(int)> value;
    // What the register holds once the line has gone.
    std::function<void(int)> afterWriting = [](int) {};
};

void Walk(ProgrammingFile& file, const ProgrammingSource& source, const Pass& pass) {
    const EcrConfigImage& image = source.image;
    SectionWalk walk(file, pass.code, image.Credentials.Password, image.Model.TotalKey);
    const int plus = ModelBounds::Of(image).plusInUse;
    for (int plu = 1; plu <= plus; ++plu) {
        if (pass.mustSend(plu)) {
            walk.Send(plu, pass.value(plu));
            pass.afterWriting(plu);
        } else {
            walk.PassOver();
        }
    }
    walk.Finish();
    // The progress display names what is being sent, so a pass that sent
    // something gets its own entry.
    if (walk.LinesWritten() > 0) file.EndSection(source.captions.Caption(pass.caption));
}

} // namespace

// A PLU that a pass leaves out for whatever reason (unchanged, or not
// concerned, like a priced PLU in the open-price pass) is passed over as a
// gap: the register counts every PLU of an open section, so leaving one out
// without a gap would put the following values on the wrong PLUs.
void WriteDifferentialPlu(ProgrammingFile& file, const ProgrammingSource& source) {
    EcrConfigImage& image = source.image;
    auto plu = [&](int n) -> Plu& { return image.Plus[n]; };
    auto held = [&](int n) -> PluReadBack& { return image.PluReadBacks[n]; };

    const Pass descriptions{
        SectionCode::PluDescriptions, SectionCaption::PluDescription,
        [&](int n) { return !held(n).DescrSame; },
        [&](int n) { return TextValueLine(plu(n).Descr, EcrLimits::DescrLen, source.characters); }};
    // Only a PLU whose price is 0 or open in the register can change its
    // open-price flag.
    const Pass openPrices{
        SectionCode::PluOpenPrice, SectionCaption::PluOpenOption,
        [&](int n) { return held(n).ZeroOrOpen && held(n).OpenPrice != plu(n).OpenPrice; },
        [&](int n) { return ValueLine(plu(n).OpenPrice); },
        [&](int n) { held(n).OpenPrice = plu(n).OpenPrice; }};
    const Pass prices{SectionCode::PluPrices, SectionCaption::PluPrices,
                      [&](int n) { return !held(n).OpenPrice && held(n).Price != plu(n).Price; },
                      [&](int n) { return ValueLine(plu(n).Price); },
                      [&](int n) { held(n).ZeroOrOpen = plu(n).Price == 0; }};
    const Pass departments{SectionCode::PluDepartments, SectionCaption::PluMajorDept,
                           [&](int n) { return held(n).MajorDept != plu(n).MajorDept; },
                           [&](int n) { return ValueLine(plu(n).MajorDept + 1); }};
    const Pass singleItems{SectionCode::PluSingleItem, SectionCaption::PluSingleItem,
                           [&](int n) { return held(n).SingleItem != plu(n).SingleItem; },
                           [&](int n) { return ValueLine(plu(n).SingleItem); }};
    const Pass barCodes{SectionCode::PluBarCodes, SectionCaption::PluBarCodes,
                        [&](int n) { return held(n).BarCode != plu(n).BarCode; },
                        [&](int n) { return BarCodeLine(plu(n).BarCode); }};

    const int plus = ModelBounds::Of(image).plusInUse;
    Walk(file, source, descriptions);
    Walk(file, source, openPrices);
    // An open-price PLU has no price of its own.
    for (int n = 1; n <= plus; ++n)
        if (plu(n).OpenPrice) plu(n).Price = 0;
    Walk(file, source, prices);
    // A PLU that has just been priced 0 may now take its open-price flag.
    Walk(file, source, openPrices);
    for (int n = 1; n <= plus; ++n)
        CorrectPluDepartment(image, n);
    Walk(file, source, departments);
    Walk(file, source, singleItems);
    if (image.Model.BarCodeEnabled) Walk(file, source, barCodes);
}
