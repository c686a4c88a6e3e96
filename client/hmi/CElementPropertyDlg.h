// What the element property dialogs share: the dialog font and caption, the device and channel
// lists (each line remembered with its code and name), the picture buttons, the colour buttons,
// the alarm buzzer combo box with its checks, and the limit rows of a minus button, a trackbar,
// a plus button and an edit.
#pragma once

#include "client/hmi/ChannelChoice.h"
#include "platform/gdi/Colour.h"
#include "platform/ui/Window.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class CElementPropertyDlg : public plat::Dialog {
    Q_OBJECT
public:
    explicit CElementPropertyDlg(QWidget* parent = nullptr);

    // The lines a list shows, in order.
    const std::vector<ChoiceLine>& Lines(int listId) const;

protected:
    QRect Dlu(int x, int y, int w, int h) const;

    // ---- lists
    void AddChoiceList(int id, const QRect& rect);
    // The device list and the channel list down the left side, each under its heading.
    void AddDeviceAndChannelLists(int deviceHeading, const char* deviceText, int deviceList,
                                  int channelHeading, const char* channelText, int channelList);
    // Shows the lines, selects the last one whose code is `selectCode` and returns its index
    // (-1 when none).
    int SetChoices(int listId, std::vector<ChoiceLine> lines, const std::string& selectCode);
    void ClearChoices(int listId) { SetChoices(listId, {}, std::string()); }
    // The loggers of the run mode, the last whose ID is `deviceId` selected; its name, or
    // `keepName` when none is selected.
    std::string FillDeviceList(int listId, const std::string& deviceId, const std::string& keepName);
    // The chosen line's code and name into `code` and `name`; false (both unchanged) when no
    // line is chosen.
    bool TakeChosen(int listId, std::string& code, std::string& name) const;
    // OK's first check: "Please fill in ID/CH." while a text is empty or "NULL" (with
    // `nullPrefix`, or begins with "NULL").
    bool CheckBound(std::initializer_list<const std::string*> texts, bool nullPrefix = false);
    // The line chosen in the list; nullptr when none.
    const ChoiceLine* ChosenLine(int listId) const;

    // ---- buttons
    // A heading above a list: a push button that does nothing.
    void AddHeading(int id, const char* text, const QRect& rect);
    void AddLabel(int id, const char* text, const QRect& rect);
    // A picture button with a text for when its pictures are missing.
    void AddKitButton(int id, const char* text, const QRect& rect);
    void SetKitImages(int id, int normalPicture, int hoverPicture, const QColor& transparent);
    // A colour button bound to `colour`: a click opens the colour chooser and stores the
    // choice when it is confirmed.
    void AddColourButton(int id, const QRect& rect, plat::COLORREF* colour);
    // Shows the bound colours again (after the members were set).
    void ShowColours();
    struct ColourRow {
        int id;
        const char* label;
        plat::COLORREF* colour;
    };
    // Labelled colour buttons one under the other, from y down by `step` (dialog units).
    void AddColourRows(std::initializer_list<ColourRow> rows, int y, int step);
    // OK, Cancel and Delete side by side from (x, y) (dialog units), OK running OnOK, Cancel
    // OnCancel and Delete `onDelete`; and their pictures.
    void AddDialogButtons(int cancelId, int deleteId, int x, int y, std::function<void()> onDelete);
    void SetDialogButtonImages(int cancelId, int deleteId);

    // ---- alarm buzzer
    void AddBuzzerCombo(int id, const QRect& rect);
    // The OK checks of the buzzer text: "Please fill in Buzzer Timer." and "Buzzer Timer should
    // be within 0 and 99 seconds."; the seconds when it passes.
    bool CheckBuzzer(int comboId, int& seconds);
    // A message box as the dialogs show them (OK button, the program's name as caption).
    void Notice(const std::string& text);
    // An error box with the caption "Corvane".
    void ErrorNotice(const std::string& text);

    // ---- limit rows
    void AddLimitRow(int minusId, int sliderId, int plusId, int editId, const QRect& minusRect,
                     const QRect& sliderRect, const QRect& plusRect, const QRect& editRect);
    struct LimitRow {
        const char* label;
        int minus, slider, plus, edit;
        int y;
    };
    // Labelled limit rows: the edit, the minus button, the trackbar (`sliderWidth` wide) and the
    // plus button; the buttons report to `onStep`, the trackbars' moves to `onTrackbar`, each
    // with the control's id.
    void AddLimitRows(std::initializer_list<LimitRow> rows, int sliderWidth, std::function<void(int)> onStep,
                      std::function<void(int)> onTrackbar);
    void SetSliderRange(int sliderId, int low, int high);
    int SliderPos(int sliderId) const;
    // Moves the thumb without reporting a move; the trackbar holds the position to its range.
    void SetSliderPos(int sliderId, int pos);
    // Runs when the person moves the thumb (not when the dialog moves it).
    void OnSliderMoved(int sliderId, std::function<void()> handler);
    // Stores the thumb's position in `text`, formatted, and shows it in the edit.
    void StoreSliderPosition(int sliderId, int editId, std::string& text, std::string (*format)(double));
    // Moves the thumb to `target` (held to the trackbar's range), then stores its position.
    void StepLimit(int sliderId, int editId, std::string& text, int target, std::string (*format)(double));

    // The limit edits hold five characters, fewer than a stored limit may need. NoteShownLimits
    // remembers what the edits show at opening; an edit that still shows it gives back the
    // text the dialog was given (LimitEditText), so a limit left alone is not cut.
    void NoteShownLimits(std::initializer_list<int> editIds);
    std::string LimitEditText(int editId, const std::string& given) const;

private:
    std::map<int, std::vector<ChoiceLine>> m_lines;
    std::map<int, std::string> m_shownLimits;
    std::map<int, plat::COLORREF*> m_colours;
    bool m_movingSlider = false;
};
