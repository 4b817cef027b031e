#pragma once

#include "ManualClock.h"
#include "common/CaptionTable.h"
#include "image/EcrConfigImage.h"
#include "image/EcrFlags.h"
#include "reports/ReportSources.h"

#include <memory>
#include <string>

// Registers 1 and 3 read, register 1 named, dated by a clock that always
// says "12/12/26   10:00:00". Each suite fills the image it reports on.
class ReportFixture {
  public:
    ReportFixture() : image_(std::make_unique<EcrConfigImage>()) {
        registers_[1] = true;
        registers_[3] = true;
        names_[1] = "CASSA A";
    }

    EcrConfigImage& Image() { return *image_; }
    CaptionTable& Captions() { return captions_; }
    ReportSources Sources() const { return {*image_, captions_, registers_, names_, clock_}; }

    // The two lines every report opens with after its title line.
    static constexpr const char* Contributing = " Contributing  ECR : 1=CASSA A, 3. ";

  private:
    std::unique_ptr<EcrConfigImage> image_;
    CaptionTable captions_;
    EcrFlags registers_;
    OneBasedArray<std::string, EcrCount> names_;
    ManualClock clock_;
};
