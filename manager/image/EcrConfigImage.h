#pragma once

#include "image/Department.h"
#include "image/EcrModel.h"
#include "image/EcrOptions.h"
#include "image/OneBasedArray.h"
#include "image/Plu.h"
#include "image/PluReadBack.h"
#include "image/SalesTotals.h"
#include "image/Tender.h"
#include "image/TransferCredentials.h"

#include <cstdint>
#include <string>

class CaptionTable;

// The one image of the programmable data of the whole register set. Tables
// are held at the largest size any model has; the model parameters say how
// much of each is meaningful.
struct EcrConfigImage {
    EcrModel Model;

    OneBasedArray<Plu, EcrLimits::MaxPlus> Plus;
    OneBasedArray<PluReadBack, EcrLimits::MaxPlus> PluReadBacks;
    int16_t PluInUse = 0;

    OneBasedArray<Department, EcrLimits::MaxDepartments> Departments;
    OneBasedArray<Tender, EcrLimits::MaxTenders> Tenders;

    OneBasedArray<std::string, EcrLimits::MaxCashiers> CashierNames;
    int16_t EnabledCashiers = 20;

    // Hundredths of a percent.
    OneBasedArray<int16_t, EcrLimits::MaxVatRates> VatRates;

    OneBasedArray<std::string, EcrLimits::MaxHeaderLines> HeaderLines;
    std::string TrailerLine = " ";
    OneBasedArray<std::string, EcrLimits::MaxMessages> Messages;

    EcrOptions Options;
    SalesTotals Totals;
    TransferCredentials Credentials;

    bool Modified = false;
    bool StockPresent = false;
    bool MemoryClear = false;

    bool operator==(const EcrConfigImage&) const = default;
};

// Every table back to its start values. The default names are built from
// captions 192, 193 and 206, so a translated caption file renames them too.
// The register selection lives with the engine and is cleared there.
void ResetImage(EcrConfigImage& image, const CaptionTable& captions);
