#include "image/EcrConfigImage.h"

#include "common/CaptionTable.h"

#include <string>

namespace {

// "DPT" in 8 columns then the number: "DPT     1". Cut to the description
// width, because a long translated word must not overflow the register field.
std::string DefaultName(const std::string& word, std::size_t width, int number) {
    std::string name = word;
    if (name.size() < width) name.append(width - name.size(), ' ');
    name += std::to_string(number);
    if (name.size() > static_cast<std::size_t>(EcrLimits::DescrLen))
        name.resize(EcrLimits::DescrLen);
    return name;
}

} // namespace

void ResetImage(EcrConfigImage& image, const CaptionTable& captions) {
    const std::string& pluWord = captions.Caption(192);
    const std::string& deptWord = captions.Caption(193);
    const std::string& currencyWord = captions.Caption(206);

    for (int n = 1; n <= EcrLimits::MaxPlus; ++n) {
        Plu plu;
        plu.Descr = DefaultName(pluWord, 6, n);
        image.Plus[n] = plu;
        image.PluReadBacks[n] = PluReadBack{};
    }
    for (int n = 1; n <= EcrLimits::MaxDepartments; ++n) {
        Department department;
        department.Descr = DefaultName(deptWord, 8, n);
        image.Departments[n] = department;
    }
    for (int n = 1; n <= EcrLimits::MaxTenders; ++n) {
        Tender tender;
        tender.Descr = DefaultName(currencyWord, 8, n);
        image.Tenders[n] = tender;
    }
    // All nine rates, not only the first eight: a reset after a load must not
    // leave the ninth rate of the old file behind.
    image.VatRates.Fill(0);
    image.HeaderLines.Fill(" ");
    image.Messages.Fill(" ");
    image.CashierNames.Fill(" ");
    image.TrailerLine.assign(1, ' ');

    image.Options = EcrOptions{};
    image.Totals = SalesTotals{};
    image.Model.AmountDecimals = 2;
    image.Model.VatCount = 9;
    image.Model.SetupByte = 255;
    image.EnabledCashiers = 20;
    image.PluInUse = 0;
    image.Credentials.Password.clear();
}
