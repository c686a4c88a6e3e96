// What the HMI tests share: a program folder of their own with the element registry, the
// history lists and the view state as at start; a page host standing in for the live view;
// pointer events through the window system; element files read as bytes; and reference
// pictures compared pixel for pixel.
#pragma once

#include "client/book/AddressBook.h"
#include "client/hmi/CDrawElement.h"
#include "client/hmi/HmiPageEditor.h"
#include "client/hmi/HmiRegistry.h"
#include "client/records/ClientMessages.h"
#include "client/records/PointLists.h"
#include "client/records/ViewState.h"
#include "platform/gdi/Dc.h"
#include "platform/system/System.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/ScriptedPrompts.h"
#include "support/ClientFixture.h"
#include "support/ReferencePicture.h"

#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace hmitest {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The registry and the lists are the program's globals: every test starts and ends with none.
inline void ResetHmiGlobals() {
    HmiElementIds.clear();
    HmiElementListIndexes.clear();
    HmiPageLoading = false;
    for (auto& list : LiveDataHistory)
        list.clear();
    CurrentLiveProfile = 0;
}

inline LIVEDATA Point(const std::string& value, const std::string& time,
                      const std::string& date = "05-03-2024", const std::string& second = std::string()) {
    LIVEDATA p;
    p.m_value = value;
    p.m_secondValue = second;
    p.m_time = time;
    p.m_date = date;
    return p;
}

class HmiFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ResetHmiGlobals();
    }
    void TearDown() override {
        ResetHmiGlobals();
        ClientFixture::TearDown();
    }
    // Adds a logger with its channel names to the address book files and loads them.
    void AddLogger(const std::string& id, const std::string& name) {
        ASSERT_TRUE(AddDeviceBookEntry(id, name, "Kelmar", "111111", "222222", "127.0.0.1", "5000"));
        ASSERT_TRUE(AddChannelBookEntry(id));
    }
    // A logger with named channels.
    void AddNamedLogger(const std::string& id, const std::string& name) {
        AddLogger(id, name);
        ASSERT_TRUE(ModifyChannelBookEntry({id, "A01:Flow;A02:Level;A03:Wind Speed;A04:Wind Direction;",
                                            "D01:Door;D02:Pump;D03:Alarm;", "P01:Meter;P02:Counter;",
                                            "O01:Fan;O02:Heater;"}));
    }
    std::string PageFolder(int profile = 0) const {
        return plat::JoinPath(m_folder, "Direct_Mode/ProfilePage_One/HmiFolder" + std::to_string(profile));
    }
    plat::ScriptedPrompts m_prompts;
};

// Stands in for the live view: the window the pages are drawn on, passing the left button to
// the editor and painting the page's background, as the live view is to.
class TestPageHost : public plat::Window, public HmiPageHost {
public:
    TestPageHost() {
        resize(800, 560);
        for (int id : {HmiPageEditor::IDC_ADD_BACKGROUND, HmiPageEditor::IDC_ADD_CHART,
                       HmiPageEditor::IDC_MOVE_AND_ZOOM})
            AddControl(id, new plat::ImageButton, QRect(800 - 40 * (id - 1231), 530, 32, 28))
                ->setFocusPolicy(Qt::NoFocus);
        editor = std::make_unique<HmiPageEditor>(*this, pages);
        editor->SetupHmiToolbar();
        editor->ResetHmiState();
        OnMessage(WM_LIVE_COMMAND, [this](plat::WPARAM w, plat::LPARAM code) -> plat::LRESULT {
            if (code == 1 && w)
                editor->ApplyBackgroundPreview(*reinterpret_cast<const std::string*>(w));
            return 0;
        });
    }
    plat::Window& HmiWindow() override { return *this; }
    plat::Rect HmiPageRect() const override { return plat::Rect(0, 28, 800, 520); }

    HmiPage& Page(int profile = 0) { return pages[static_cast<std::size_t>(profile)]; }

    HmiPages pages;
    std::unique_ptr<HmiPageEditor> editor;

protected:
    void OnPaint(QPainter& painter) override {
        plat::Dc dc(painter);
        editor->PaintBackground(dc, plat::Rect(0, 0, width(), height()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            editor->OnLButtonDown(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override { editor->OnMouseMove(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            editor->OnLButtonUp(e->position().toPoint());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            editor->OnLButtonDblClk(e->position().toPoint());
    }
};

// Picks the list line that shows `text`, as a click on it does.
inline void Choose(plat::Window& dlg, int listId, const std::string& text) {
    auto* list = dlg.ItemAs<QListWidget>(listId);
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems(QString::fromUtf8(text.c_str()), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text;
    list->setCurrentItem(found[0]);
    dlg.Fire(listId, plat::Notify::SelChange);
}

inline std::vector<std::string> ListLines(plat::Window& dlg, int listId) {
    std::vector<std::string> lines;
    auto* list = dlg.ItemAs<QListWidget>(listId);
    for (int i = 0; list && i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

// The left button through the window system, so the event goes where a person's would: past
// the element windows, which let the pointer through, to the page.
struct Pointer {
    QWindow* window;
    void Press(QPoint p) { QTest::mousePress(window, Qt::LeftButton, {}, p); }
    void Move(QPoint p) { QTest::mouseMove(window, p); }
    void Release(QPoint p) { QTest::mouseRelease(window, Qt::LeftButton, {}, p); }
    void Click(QPoint p) { QTest::mouseClick(window, Qt::LeftButton, {}, p); }
    void DoubleClick(QPoint p) { QTest::mouseDClick(window, Qt::LeftButton, {}, p); }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        const QPoint half = from + (to - from) / 2;
        Move(half);
        Move(to);
        Release(to);
    }
};

// The element and editor pictures' references live in reference/ beside the tests.
inline ::testing::AssertionResult MatchesReference(const QImage& picture, const std::string& name) {
    return MatchesReferencePicture(picture, "tests/client/hmi/reference", name, "hmi");
}

} // namespace hmitest
