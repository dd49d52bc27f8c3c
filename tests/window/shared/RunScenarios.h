#pragma once

// The run-control scenarios that the window shows alike on every toolkit, as one table: each
// toolkit's test program plays every one of them on its own window, through its own driver.

#include "tests/support/TestFiles.h"
#include "tests/window/shared/TWindowDriver.h"
#include "window/TFrmMain.h"

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace quorvin::test {

// A fresh main window, a temporary folder and the driver of the toolkit.
class TRunScene {
public:
    TRunScene(TFrmMain& Form, TWindowDriver& Driver) : Form(Form), Driver(Driver) {}

    TFrmMain& Form;
    TWindowDriver& Driver;
    TTempDir Temp;
    const std::string PakPath = Temp / "sound.pak";
    const std::string OutDir = Temp / "out";

    // Fills the boxes and presses the button.
    void Start(const std::string& Archive, const std::string& Dir);
    // An archive of Count small sound entries at PakPath.
    void WriteEntries(int Count) const;
    // The output path of a file of OutDir.
    std::string Out(const std::string& Name) const;
    std::vector<std::string> Outs(std::initializer_list<const char*> Names) const;
    void ExpectIdle() const;
};

struct TRunScenario {
    const char* Name;
    void (*Play)(TRunScene& Scene);
};

std::span<const TRunScenario> RunScenarios();

// A scenario is known by its name in the tests' reports.
inline void PrintTo(const TRunScenario& Scenario, std::ostream* Out) {
    *Out << Scenario.Name;
}

} // namespace quorvin::test
