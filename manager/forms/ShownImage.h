#pragma once

#include "engine/Station.h"

#include <cstdint>

// The image's revision an editing form shows. Whatever changes the image (a
// file loaded, a read, a programming run, another form) moves the revision,
// and the form shows the image again; a form's own edit keeps it in step, as
// the form already shows what it wrote.
class ShownImage {
  public:
    explicit ShownImage(Station& station) : station_(station) {}

    bool Moved() const { return station_.Changes().image != shown_; }
    void Note() { shown_ = station_.Changes().image; }
    // The form wrote into the image: the window redraws what follows it.
    void EditedHere() {
        const bool inStep = !Moved();
        station_.ImageEdited();
        if (inStep) Note();
    }

  private:
    Station& station_;
    uint64_t shown_ = 0;
};
