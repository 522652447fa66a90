#pragma once
// A display device over the headless backend for the tests of the 2-D
// display: Use() makes it anew with other options, Start() opens its
// window and starts it; what it prints to the debug output is kept.
#include "DisplayTestHost.h"

#include "engine/display/DDInterface.h"
#include "engine/platform/headless/HeadlessBackend.h"
#include "engine/util/DebugOutput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace DisplayTest {

class DisplayFixture : public ::testing::Test {
protected:
    Jorl::Platform::HeadlessBackend backend;
    std::unique_ptr<TestHost> host;
    Jorl::Platform::WindowHandle window = Jorl::Platform::kNoWindow;
    std::string debugText;

    void SetUp() override
    {
        Jorl::SetDebugSink([this](const std::string& text) { debugText += text; });
        Use({});
    }
    void TearDown() override
    {
        host.reset();
        Jorl::SetDebugSink({});
    }
    void Use(Jorl::Platform::DisplayOptions options)
    {
        host.reset();
        host = std::make_unique<TestHost>(backend, options);
    }
    Jorl::DDInterface& Display() { return host->Display(); }
    int Start(bool windowed)
    {
        window = host->MakeWindow(windowed);
        return Display().Init(window, windowed);
    }
};

} // namespace DisplayTest
