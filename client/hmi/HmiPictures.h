// The numbered pictures of the HMI pages, drawn by resources/tools/MakeHmiPictures.cpp into
// resources/bitmaps/<number>.png. The two lists must agree.
#pragma once

namespace hmipic {

// The lamps, 35 x 35, pure black transparent; the alarm pictures on dark red.
inline constexpr int LampGrey = 600; // CLamp: lamp with a metal ring
inline constexpr int LampGreen = 601;
inline constexpr int LampAlarm = 602;
inline constexpr int LampRed = 603;
inline constexpr int FlatLampGrey = 604; // CLampEx: flat lamp
inline constexpr int FlatLampGreen = 605;
inline constexpr int FlatLampAlarm = 606;
inline constexpr int FlatLampRed = 607;
inline constexpr int PowerButtonGrey = 608; // CRelayOutLamp
inline constexpr int PowerButtonGreen = 609;
inline constexpr int PowerButtonRed = 610;
inline constexpr int SwitchGrey = 611; // CRelayOutLampEx: rocker switch
inline constexpr int SwitchOff = 612;
inline constexpr int SwitchOn = 613;

// The kind chooser's buttons, white transparent: kind k is KindButton + k - 1.
inline constexpr int KindButton = 620;

// The page editor's toolbar, black transparent: normal (dark grey) and pointed at (blue).
inline constexpr int MoveAndZoomNormal = 640;
inline constexpr int MoveAndZoomHover = 641;
inline constexpr int AddChartNormal = 642;
inline constexpr int AddChartHover = 643;
inline constexpr int AddBackgroundNormal = 644;
inline constexpr int AddBackgroundHover = 645;

// Dialog buttons, pure green transparent: normal (grey) and pointed at (blue). OK and Cancel
// are the client's common pictures.
inline constexpr int OkNormal = 528;
inline constexpr int OkHover = 527;
inline constexpr int CancelNormal = 526;
inline constexpr int CancelHover = 529;
inline constexpr int DeleteNormal = 650;
inline constexpr int DeleteHover = 651;
inline constexpr int ApplyNormal = 652;
inline constexpr int ApplyHover = 653;

// The lamp dialog's alarm-type buttons, white transparent: grey, or blue when chosen.
inline constexpr int OpenLossGrey = 656;
inline constexpr int OpenLossBlue = 657;
inline constexpr int CloseResumeGrey = 658;
inline constexpr int CloseResumeBlue = 659;

// The step buttons of the limit rows, pure red transparent.
inline constexpr int StepMinus = 660;
inline constexpr int StepPlus = 661;

} // namespace hmipic
