#pragma once

#include "image/EcrFlags.h"

#include <cstdint>
#include <string>

struct TransferCredentials;

// The model of the dialog `TEcrSel` that asks which registers a transfer goes
// to: the check-box variant (any number of registers, for writing) and the
// radio variant (exactly one, for reading), the password and service-code
// fields, and what the last confirmation chose. The Station wires OK and
// Cancel to the command queue and the menus.
class TargetSelection {
  public:
    enum class Variant { CheckBoxes, RadioButtons };

    explicit TargetSelection(TransferCredentials& credentials) : credentials_(credentials) {}

    // --- opening ---
    // The check-box variant; only on-line registers are ticked and can be
    // ticked. When the dialog is already open it only comes to the front.
    void ShowWriteSelection(bool askPassword, bool askServiceCode, const EcrFlags& onlineEcr);
    // The radio variant; the lowest on-line register is chosen.
    void ShowReadSelection(const EcrFlags& onlineEcr);

    // --- what the window shows ---
    bool Visible() const { return visible_; }
    Variant CurrentVariant() const { return variant_; }
    bool Ticked(int ecr) const { return ticked_[ecr]; }
    bool Enabled(int ecr) const { return enabled_[ecr]; }
    bool PasswordShown() const { return passwordShown_; }
    bool ServiceCodeShown() const { return serviceShown_; }
    bool OkEnabled() const { return okEnabled_; }
    // The edit fields keep their text between uses of the dialog.
    const std::string& PasswordField() const { return passwordField_; }
    const std::string& ServiceField() const { return serviceField_; }
    // Grows each time the dialog is to be brought to the front.
    uint64_t RaiseRequests() const { return raiseRequests_; }

    // --- the operator's edits ---
    // Ticks or unticks a register's control; disabled ones do not change.
    // In the radio variant ticking one unticks the others.
    void SetTicked(int ecr, bool ticked);
    // `EnterPassword`: the field's new text (at most 9 characters are kept).
    void EnterPassword(const std::string& text);
    // `EnterService`: the field's new text.
    void EnterService(const std::string& text);

    // --- closing (called through the Station) ---
    // `Button1Click`: hides the dialog and records the choice; true when at
    // least one register was chosen.
    bool Confirm();
    // `Button2Click`: hides the dialog and clears the choice.
    void Cancel();
    // Communication start-up: no targets, no password, service code 0.
    void ResetForStartUp();

    // --- what the last confirmation chose ---
    EcrFlags selectedEcr;
    int32_t firstSelectedEcr = 0;
    bool targetsChosen = false;

    uint64_t Revision() const { return revision_; }

  private:
    void ResetDialog();
    void Changed() { ++revision_; }

    TransferCredentials& credentials_;
    bool visible_ = false;
    Variant variant_ = Variant::CheckBoxes;
    EcrFlags ticked_;
    EcrFlags enabled_;
    bool passwordShown_ = false;
    bool serviceShown_ = false;
    bool okEnabled_ = true;
    std::string passwordField_;
    std::string serviceField_;
    uint64_t raiseRequests_ = 0;
    uint64_t revision_ = 0;
};
