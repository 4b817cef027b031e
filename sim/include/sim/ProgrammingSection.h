#pragma once

#include "sim/RegisterMemory.h"

#include <string>

namespace vemo::sim {

// One open programming section: the code keyed with "=", then (when the
// register has a password) the password, then for the PLU sections the
// number of the first PLU, then one value per item. "=" alone leaves an
// item as it is. The section ends with the total key, or by itself once
// its last item has been keyed, which is how the sections that the station
// sends without a total key (cashier names, messages, tenders, the single
// values) give way to the next header.
class ProgrammingSection {
  public:
    enum class Outcome { Accepted, Refused };

    static bool isSectionCode(int code);

    ProgrammingSection(int code, RegisterMemory& memory);

    // A field ended by "=" (empty when "=" was keyed alone).
    Outcome enter(const std::string& field);
    bool isOpen() const { return open; }
    void close() { open = false; }
    int code() const { return sectionCode; }

  private:
    enum class Stage { Password, ServiceCode, FirstItem, Values, BarCodeConfirm };

    void store(const std::string& value);
    int itemCount() const;
    void closeWhenFull();

    RegisterMemory& memory;
    int sectionCode;
    Stage stage;
    int item = 1;
    bool open = true;
};

} // namespace vemo::sim
