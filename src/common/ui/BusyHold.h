// A scoped hold on a window's busy flag: set for the length of a block, given back as it was.
#pragma once

class TBusyHold
{
public:
    explicit TBusyHold(bool& busy) : FBusy(busy), FWas(busy) { FBusy = true; }
    ~TBusyHold() { FBusy = FWas; }
    TBusyHold(const TBusyHold&) = delete;
    TBusyHold& operator=(const TBusyHold&) = delete;

private:
    bool& FBusy;
    bool FWas;
};
