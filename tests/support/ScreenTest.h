// A test of one program's windows on each of the two screens of ScreenChecks.h: the program's
// main window run modally as the program runs it, starting on the test's screen, and every
// window the test looks at (every modal dialog too, once it is up) checked for buttons the
// pointer does not reach and for parts off its screen.
#pragma once

#include "support/ScreenChecks.h"

#include "platform/ui/ScriptedPrompts.h"

#include <QCoreApplication>

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <typeinfo>

namespace screens {

template <class Fixture> class ScreenTest : public Fixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        Fixture::SetUp();
        ASSERT_GT(QGuiApplication::screens().size(), static_cast<qsizetype>(this->GetParam()));
        m_screen = QGuiApplication::screens()[this->GetParam()];
        this->m_prompts.everyModal = [this](plat::Dialog& d) {
            Look(d, typeid(d).name());
            EXPECT_EQ(d.screen(), m_screen) << typeid(d).name();
        };
    }

    // `main` run as the program runs it, from where a new window of this screen starts, with
    // `person` acting while it is up.
    void Run(plat::Dialog& main, const std::function<void()>& person) {
        main.move(m_screen->geometry().topLeft());
        this->m_prompts.modalScripts.push_back([&](plat::Dialog&) { person(); });
        main.DoModal();
    }
    void Look(QWidget& window, const std::string& where) {
        QCoreApplication::processEvents();
        for (const std::string& f : Faults(window))
            m_faults.insert(where + ": " + f);
    }
    // A click on the control where it is drawn; false when it is not shown or something else
    // took the click.
    bool Press(plat::Window& window, int id) {
        QCoreApplication::processEvents();
        QWidget* control = window.Item(id);
        return control && control->isVisible() && Click(*control);
    }
    // What an EXPECT on m_faults.empty() prints.
    std::string Report() const {
        return Name(m_screen) + "\n" + Join(std::vector<std::string>(m_faults.begin(), m_faults.end()));
    }

    QScreen* m_screen = nullptr;
    std::set<std::string> m_faults;
};

inline std::string ParamName(const ::testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "Screen1366x768" : "Screen1920x1080";
}

} // namespace screens
