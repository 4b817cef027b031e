/*
 * Models the register selection dialog: opening it sets ticks and enabled flags from the on-line
 * registers, edits change ticks and the shared transfer credentials, and Confirm copies the ticks
 * into the public choice. Every change bumps the revision; every show request also bumps the raise
 * count, even when the dialog is already open.
 */
#include "engine/TargetSelection.h"

#include "image/TransferCredentials.h"

#include <charconv>

namespace {
constexpr std::size_t PasswordFieldLength = 9;
constexpr std::size_t PasswordLength = 30;
} // namespace

void TargetSelection::ResetDialog() {
    ticked_.Fill(false);
    enabled_.Fill(false);
    passwordShown_ = false;
    serviceShown_ = false;
    okEnabled_ = true;
}

void TargetSelection::ShowWriteSelection(bool askPassword, bool askServiceCode,
                                         const EcrFlags& onlineEcr) {
    // Already open: the caller has replaced the command; the dialog stays as
    // it was first opened.
    if (!visible_) {
        ResetDialog();
        variant_ = Variant::CheckBoxes;
        for (int ecr = 1; ecr <= EcrCount; ++ecr) {
            ticked_[ecr] = onlineEcr[ecr];
            enabled_[ecr] = onlineEcr[ecr];
        }
        if (askPassword) {
            passwordShown_ = true;
            // With an empty field OK stays off until a password is typed.
            if (passwordField_.empty()) okEnabled_ = false;
        }
        if (askServiceCode) {
            serviceShown_ = true;
            // The field shows the current service code; parsing it back leaves the code unchanged.
            EnterService(std::to_string(credentials_.ServiceCode));
        }
        visible_ = true;
    }
    ++raiseRequests_;
    Changed();
}

void TargetSelection::ShowReadSelection(const EcrFlags& onlineEcr) {
    if (!visible_) {
        ResetDialog();
        variant_ = Variant::RadioButtons;
        // Ticking a radio button unticks the others, so going down from 8
        // leaves the lowest on-line register chosen.
        for (int ecr = EcrCount; ecr >= 1; --ecr) {
            enabled_[ecr] = onlineEcr[ecr];
            if (onlineEcr[ecr]) {
                ticked_.Fill(false);
                ticked_[ecr] = true;
            }
        }
        visible_ = true;
    }
    ++raiseRequests_;
    Changed();
}

void TargetSelection::SetTicked(int ecr, bool ticked) {
    if (!EcrFlags::Contains(ecr) || !enabled_[ecr]) return;
    if (variant_ == Variant::RadioButtons && ticked) ticked_.Fill(false);
    ticked_[ecr] = ticked;
    Changed();
}

void TargetSelection::EnterPassword(const std::string& text) {
    passwordField_ = text.substr(0, PasswordFieldLength);
    std::string password = passwordField_.substr(0, PasswordLength);
    // OK depends only on whether anything was typed, so "0" also enables it.
    okEnabled_ = !password.empty();
    // "0" is how the operator says that the registers have no password.
    if (password == "0")
        password.clear();
    else if (!password.empty())
        password = (password + "=").substr(0, PasswordLength);
    // Example: typing "abc" stores "abc=", and typing "0" stores an empty password.
    credentials_.Password = password;
    Changed();
}

void TargetSelection::EnterService(const std::string& text) {
    serviceField_ = text;
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Text that is empty, not all digits, or out of int32 range gives 0.
    if (error != std::errc() || stop != end || text.empty()) value = 0;
    // Only the low 16 bits are kept: "65537" gives 1, and "-1" gives 65535.
    credentials_.ServiceCode = static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF);
    Changed();
}

bool TargetSelection::Confirm() {
    visible_ = false;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        selectedEcr[ecr] = ticked_[ecr];
    targetsChosen = false;
    firstSelectedEcr = 0;
    // Going down from the highest leaves the lowest chosen register in firstSelectedEcr.
    for (int ecr = EcrCount; ecr >= 1; --ecr)
        if (selectedEcr[ecr]) firstSelectedEcr = ecr;
    // Only a check-box selection with a register chosen sets targetsChosen; a radio choice leaves
    // it false.
    if (firstSelectedEcr != 0 && variant_ == Variant::CheckBoxes) targetsChosen = true;
    Changed();
    return firstSelectedEcr != 0;
}

void TargetSelection::Cancel() {
    selectedEcr.Fill(false);
    visible_ = false;
    Changed();
}

void TargetSelection::ResetForStartUp() {
    targetsChosen = false;
    credentials_.Password.clear();
    credentials_.ServiceCode = 0;
    Changed();
}
