/*
 * Holds every main-window menu item as one constant array and hands it out as a span. Each row
 * gives the object name, its parent menu, the caption index and the kind, and where needed a
 * command, a transfer gate and a show rule; omitted fields default to None, Always and Always.
 * Rows follow menu order with each parent before its items, since MainMenus looks parents up by
 * name while building. Object names are all distinct, which name lookups depend on. Gates sit on
 * the GetData1, Configure1 and Reports1 submenus as well as on the report and Abort items, and
 * tender items are shown only with currencies.
 */
#include "MenuTable.h"

#include "common/CaptionIndex.h"
#include "engine/programming/ConfigureCommands.h"

namespace {

using namespace CaptionIndex;
using K = MenuKind;
using G = MenuGate;
using S = MenuShown;

// A Local item is carried out by the window itself; one without a handler
// cannot be chosen.
constexpr MenuItem kItems[] = {
    {"File1", nullptr, FileMenu, K::Submenu},
    {"LoadDatabase", "File1", LoadDatabase, K::Local, Command::None, G::Always,
     S::WithArticlesAndLoadDatabase},
    {"LoadConfFile", "File1", LoadConfFile, K::Queue, Command::LoadConfFile},
    {"SaveConfFile", "File1", SaveConfFile, K::Queue, Command::SaveConfFile},
    {"SetType", "File1", SetEcrType, K::Local},
    {"SelectPorts", "File1", SelectPorts, K::Queue, Command::SelectPorts},
    {"Print1", "File1", ArticlesPrintout, K::Local, Command::None, G::Always, S::WithArticles},
    {nullptr, "File1", 0, K::Separator},
    {"Exit1", "File1", Exit, K::Local},

    {"Edit2", nullptr, EditMenu, K::Submenu},
    {"EditConfData1", "Edit2", EditConfData, K::Submenu},
    {"Plu1", "EditConfData1", Plu, K::Local},
    {"Departments1", "EditConfData1", Departments, K::Local},
    {"Messages1", "EditConfData1", Messages, K::Local},
    {"Options", "EditConfData1", Options, K::Local},
    {"VATRates1", "EditConfData1", VatRates, K::Local},
    {"Tenders1", "EditConfData1", Currencies, K::Local, Command::None, G::Always,
     S::WithCurrencies},
    {"EditDataBase1", "Edit2", EditDataBase, K::Local, Command::None, G::Always, S::WithArticles},

    {"ECRTransfer1", nullptr, EcrTransferMenu, K::Submenu},
    {"GetData1", "ECRTransfer1", GetData, K::Submenu, Command::None, G::GetData},
    {"AllData2", "GetData1", AllData, K::ChooseForRead, Command::GetAllData},
    {"PLU3", "GetData1", Plu, K::ChooseForRead, Command::GetPlu},
    {"Departments3", "GetData1", Departments, K::ChooseForRead, Command::GetDepartments},
    {"Cashiers3", "GetData1", Cashiers, K::ChooseForRead, Command::GetCashiers},
    {"Messages3", "GetData1", Messages, K::ChooseForRead, Command::GetMessages},
    {"VATandOptions1", "GetData1", VatAndOptions, K::ChooseForRead, Command::GetVatOptions},
    {"Tender1", "GetData1", Currencies, K::ChooseForRead, Command::GetCurrencies, G::Always,
     S::WithCurrencies},

    {"Configure1", "ECRTransfer1", Configure, K::Submenu, Command::None, G::Configure},
    {"AllData3", "Configure1", AllData, K::ChooseForWrite, Command::ConfigureAllData},
    {"Header4", "Configure1", Header, K::ChooseForWrite, Command::ConfigureHeader},
    {"PLU4", "Configure1", Plu, K::ChooseForWrite, Command::ConfigurePlu},
    {"PluPrices1", "Configure1", PluPrices, K::ChooseForWrite, Command::ConfigurePluPrices},
    {"Departments4", "Configure1", Departments, K::ChooseForWrite, Command::ConfigureDepartments},
    {"Cashiers4", "Configure1", Cashiers, K::ChooseForWrite, Command::ConfigureCashiers},
    {"Messages4", "Configure1", Messages, K::ChooseForWrite, Command::ConfigureMessages},
    {"VAT2", "Configure1", VatRates, K::ChooseForWrite, Command::ConfigureVatRates},
    {"Options2", "Configure1", Options, K::ChooseForWrite, Command::ConfigureOptions},
    {"Tender2", "Configure1", Currencies, K::ChooseForWrite, Command::ConfigureCurrencies,
     G::Always, S::WithCurrencies},

    {"Reports1", "ECRTransfer1", ReportsMenu, K::Submenu, Command::None, G::Reports},
    {"send11", "Reports1", TotalSales, K::Queue, Command::TotalSalesReport, G::Reports},
    {"send21", "Reports1", PluSales, K::Queue, Command::PluSalesReport, G::Reports},
    {"send31", "Reports1", Departments, K::Queue, Command::DepartmentsReport, G::Reports},
    {"Cashiers1", "Reports1", Cashiers, K::Queue, Command::CashiersReport, G::Reports},
    {"Abort1", "ECRTransfer1", Abort, K::Queue, Command::Abort, G::Abort},
};

} // namespace

// The span refers to the static array, so pointers and references into it stay valid for the whole
// program, as MainMenus requires.
std::span<const MenuItem> MainMenuItems() {
    return kItems;
}
