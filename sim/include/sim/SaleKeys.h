#pragma once

#include "sim/RegisterMemory.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vemo::sim {

// The sales side of the register's keyboard: quantity, price entry,
// department and PLU keys, clear and total. Every item sold and every
// receipt closed prints receipt lines.
class SaleKeys {
  public:
    static constexpr size_t kReceiptColumns = 23;

    explicit SaleKeys(RegisterMemory& memory) : memory(memory) {}

    // key is one of * - . L F I P..W K X m; entry holds the digits keyed
    // before it.
    void press(char key, const std::string& entry);
    void setDescription(const std::string& text) { description = text; }
    void clear();
    void setHour(int hour) { hourOfDay = hour; }

    std::vector<std::string> takeReceiptLines();
    // A PLU key for a PLU the register does not hold: the register sells
    // nothing and says so, instead of leaving the station to guess that the
    // item before is still the one its void key would take back.
    bool takeRefusal() {
        const bool was = refused;
        refused = false;
        return was;
    }
    bool receiptOpen() const { return receiptTotal != 0 || itemsOnReceipt > 0; }
    // The department (from 0) of the item the void key would take back,
    // or -1: none, or a PLU's.
    int lastItemDepartment() const { return lastItem.pluIndex < 0 ? lastItem.department : -1; }

  private:
    void sellDepartment(int department, const std::string& entry);
    void sellPlu(const std::string& entry);
    void book(int department, int64_t amount, double quantity, const std::string& text);
    void closeReceipt();
    void voidLastItem();
    std::string formatAmount(int64_t amount) const;
    void print(const std::string& left, const std::string& right);

    RegisterMemory& memory;
    std::string description;
    double quantity = 1.0;
    bool negate = false;
    bool shifted = false;
    bool priceEntered = false;
    bool refused = false;
    int32_t enteredPrice = 0;
    int64_t receiptTotal = 0;
    int itemsOnReceipt = 0;
    // The last item sold, for the void key.
    struct SoldItem {
        int department = -1;
        long pluIndex = -1;
        int64_t amount = 0;
        int32_t thousandths = 0;
        std::string text;
    };
    SoldItem lastItem;
    int hourOfDay = 12;
    std::vector<std::string> receiptLines;
};

} // namespace vemo::sim
