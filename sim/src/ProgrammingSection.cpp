/*
 * Carries out one programming section, opened by its code, which takes '='-ended fields in stages.
 * The password comes first when one is set. Next comes the service code for 802, or the first item
 * number for 611 to 617. Then each field gives one value per item, written straight into the
 * shared RegisterMemory. Each value advances the item, and the section closes itself once the item
 * passes the section's item count. A wrong password or service code closes it and reports Refused,
 * and the caller checks isOpen after each field to learn that the section has ended.
 */
#include "sim/ProgrammingSection.h"

#include "sim/RegisterCharacterSet.h"

#include <cstdlib>

namespace vemo::sim {
namespace {

constexpr const char* kServiceCode = "73184";

bool isPluSection(int code) {
    return code >= 611 && code <= 617;
}

// Text that is not a number gives 0, and digits stop at the first non-digit.
long long numberOf(const std::string& field) {
    return std::strtoll(field.c_str(), nullptr, 10);
}

} // namespace

bool ProgrammingSection::isSectionCode(int code) {
    switch (code) {
    case 601:
    case 602:
    case 603:
    case 604:
    case 605:
    case 606:
    case 607:
    case 608:
    case 609:
    case 610:
    case 611:
    case 612:
    case 613:
    case 614:
    case 616:
    case 617:
    case 625:
    case 628:
    case 629:
    case 630:
    case 802:
        return true;
    default:
        return false;
    }
}

ProgrammingSection::ProgrammingSection(int code, RegisterMemory& memory)
    : memory(memory), sectionCode(code) {
    if (!memory.password.empty())
        stage = Stage::Password;
    else if (code == 802)
        stage = Stage::ServiceCode;
    else if (isPluSection(code))
        stage = Stage::FirstItem;
    else
        stage = Stage::Values;
    // A fiscal register keeps its first four header lines in fiscal memory;
    // the ordinary header section starts at line 5.
    if (code == 605 && memory.options.fiscal) item = 5;
    // With nothing to enter, the section closes at once: on a fiscal register whose model has four
    // header lines, 605 starts at item 5, 5 > 4, and the section is over before any field arrives.
    if (stage == Stage::Values) closeWhenFull();
}

ProgrammingSection::Outcome ProgrammingSection::enter(const std::string& field) {
    switch (stage) {
    case Stage::Password:
        if (field != memory.password) {
            open = false;
            return Outcome::Refused;
        }
        stage = sectionCode == 802          ? Stage::ServiceCode
                : isPluSection(sectionCode) ? Stage::FirstItem
                                            : Stage::Values;
        if (stage == Stage::Values) closeWhenFull();
        return Outcome::Accepted;
    case Stage::ServiceCode:
        if (field != kServiceCode) {
            open = false;
            return Outcome::Refused;
        }
        stage = Stage::Values;
        return Outcome::Accepted;
    case Stage::FirstItem:
        // An empty field starts at item 1, while "12=" starts at item 12; a number past the PLU
        // count closes the section at once.
        item = field.empty() ? 1 : static_cast<int>(numberOf(field));
        stage = Stage::Values;
        closeWhenFull();
        return Outcome::Accepted;
    case Stage::BarCodeConfirm:
        // A bar code is keyed and then confirmed with a second "=".
        stage = Stage::Values;
        ++item;
        closeWhenFull();
        return Outcome::Accepted;
    case Stage::Values:
        // An empty field skips the item and leaves its stored value as it was.
        if (!field.empty()) store(field);
        // A bar code does not advance the item until the confirming field arrives, whatever that
        // field holds.
        if (sectionCode == 617 && !field.empty()) {
            stage = Stage::BarCodeConfirm;
            return Outcome::Accepted;
        }
        ++item;
        closeWhenFull();
        return Outcome::Accepted;
    }
    return Outcome::Accepted;
}

int ProgrammingSection::itemCount() const {
    const ModelParameters& model = memory.model;
    switch (sectionCode) {
    case 601:
    case 602:
    case 603:
    case 604:
    case 628:
        // Counts come from the model but are capped, e.g. a model with 24 departments still
        // programs only 16.
        return model.departmentCount > 16 ? 16 : model.departmentCount;
    case 605:
        return model.headerLineCount > 8 ? 8 : model.headerLineCount;
    case 606:
    case 608:
    case 625:
    case 630:
        return 1;
    case 607:
        return model.vatCount > 9 ? 9 : model.vatCount;
    case 609:
        return memory.options.enabledCashiers > 20 ? 20 : memory.options.enabledCashiers;
    case 610:
        return 10;
    case 629:
        // Each currency takes five values, so a model with three currencies takes 15.
        return 5 * (model.currencyCount > 8 ? 8 : model.currencyCount);
    case 802:
        return 4;
    default:
        return static_cast<int>(memory.plus.size());
    }
}

void ProgrammingSection::closeWhenFull() {
    if (item > itemCount()) open = false;
}

void ProgrammingSection::store(const std::string& value) {
    const ModelParameters& model = memory.model;
    const long long number = numberOf(value);
    const size_t index = static_cast<size_t>(item - 1);
    // Items are 1-based, and items outside 1 to itemCount store nothing.
    if (item < 1 || item > itemCount()) return;
    auto text = [&](size_t width) {
        return RegisterCharacterSet::decodeKeyed(value).substr(0, width);
    };
    switch (sectionCode) {
    case 601:
        memory.departments[index].description = text(11);
        break;
    case 602:
        memory.departments[index].price = static_cast<uint32_t>(number);
        break;
    case 603:
        // The keyed code is 1-based and stored 0-based: 3 becomes 2, and 0 or a negative number
        // becomes 0.
        memory.departments[index].vatCode = number > 0 ? static_cast<int>(number - 1) : 0;
        break;
    case 604:
        memory.departments[index].singleItem = number != 0;
        break;
    case 628:
        memory.departments[index].entryLimit = static_cast<uint8_t>(number);
        break;
    case 605:
    case 802:
        // 802 writes the same header lines as 605, with items 1 to 4 going to indexes 0 to 3.
        memory.headerLines[index] = text(model.lineLength);
        break;
    case 606:
        memory.trailerLine = text(model.lineLength);
        break;
    case 607:
        memory.options.vatRates[index] = static_cast<int16_t>(number);
        break;
    case 608:
        memory.options.printerOptions = static_cast<uint16_t>(number);
        break;
    case 609:
        memory.cashiers[index].name = text(model.cashierNameLength);
        break;
    case 610:
        memory.messages[index] = text(model.lineLength);
        break;
    case 625:
        memory.options.idleTimeOff = number != 0;
        break;
    case 630:
        // Capped at 20, the most cashiers section 609 can name.
        memory.options.enabledCashiers = static_cast<uint8_t>(number > 20 ? 20 : number);
        break;
    case 611:
        memory.plus[index].description = text(11);
        break;
    case 612:
        memory.plus[index].price = static_cast<int32_t>(number);
        break;
    case 613:
        memory.plus[index].department = number > 0 ? static_cast<int>(number - 1) : 0;
        break;
    case 614:
        memory.plus[index].singleItem = number != 0;
        break;
    case 616:
        memory.plus[index].openPrice = number != 0;
        break;
    case 617:
        memory.plus[index].barCode = value.substr(0, 13);
        break;
    case 629: {
        // Five values per currency: foreign flag, name, rate, rate decimals, decimals.
        TenderItem& tender = memory.tenders[index / 5];
        // E.g. item 7 has index 6, so it is currency 6 / 5 = 1, value 6 % 5 = 1, the name.
        switch (index % 5) {
        case 0:
            tender.foreign = number != 0;
            break;
        case 1:
            tender.name = text(11);
            break;
        case 2:
            tender.exchangeRate = static_cast<uint32_t>(number);
            break;
        case 3:
            tender.rateDecimals = static_cast<int>(number);
            break;
        case 4:
            tender.decimals = static_cast<int>(number);
            break;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace vemo::sim
