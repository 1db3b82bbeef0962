// A main window that a test opens on a program environment of its own making: the
// program's folder, the user's places, the date, the converter.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ui/form1.h"
#include "ui/window/program_environment.h"
#include "window_surroundings.h"

namespace selvano {

class EnvironmentWindowTest : public testing::Test, protected WindowSurroundings {
  protected:
    // Opens the window on environment and shows it.
    void OpenWindow(const ProgramEnvironment& environment) {
        form = std::make_unique<Form1>(state, messageBoxes, fileDialogs, settings, nullptr,
                                       environment);
        form->show();
    }

    // The window closes before the folders of the test's own fixture go, which it may
    // still write to while it closes.
    void TearDown() override { form.reset(); }

    std::unique_ptr<Form1> form;
};

}  // namespace selvano
