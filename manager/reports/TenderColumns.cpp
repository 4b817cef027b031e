#include "reports/TenderColumns.h"

#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportText.h"

namespace {

bool IsForeign(const EcrConfigImage& image, int k) {
    return image.Tenders[k].ForeignCurrency == 1;
}

} // namespace

bool TenderNamedByDescr(const EcrConfigImage& image, int k) {
    // "Tender 8" is the last caption, for entry 7; an eighth entry that is
    // not a currency has no caption and goes by the name the shop gave it.
    return IsForeign(image, k) || k == EcrLimits::MaxTenders;
}

std::string TenderLabel(const EcrConfigImage& image, const CaptionTable& captions, int k) {
    if (TenderNamedByDescr(image, k)) return image.Tenders[k].Descr;
    if (k == 1) return captions.Caption(ReportCaption::Check);
    if (k == 2) return captions.Caption(ReportCaption::OtherTenders);
    return captions.Caption(ReportCaption::TenderBase + k);
}

std::string TenderAmount(const EcrConfigImage& image, int k, double value, int width) {
    if (!IsForeign(image, k)) return FormatAmount(width, value, image.Model.AmountDecimals);
    // In the currency's own minor units, rounded as every amount is.
    return FormatAmount(width, value, image.Tenders[k].Decimals);
}
