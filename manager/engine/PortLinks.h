#pragma once

class EcrLink;
struct StationState;

// Opens the register links from the ports configuration.
class PortLinks {
public:
    PortLinks(StationState& state, EcrLink& link) : state_(state), link_(link) {}

    // `OpenLink`: opens register ecr's port, when it has one, and shows the
    // outcome on the "On Line ECR's" line.
    void OpenLink(int ecr);
    // `SetSerial`: closes every link and opens them all again.
    void SetSerial();
    // Closes every link (the end of the program).
    void CloseAll();

private:
    StationState& state_;
    EcrLink& link_;
};
