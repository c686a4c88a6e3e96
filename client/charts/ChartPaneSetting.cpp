#include "client/charts/ChartPaneSetting.h"

// ReadChartIni gives every number and colour its value before a pane draws; they start from
// the values of a missing settings file rather than from whatever memory held.
ChartPaneSetting::ChartPaneSetting()
    : m_highAlarmColour(plat::RGB(250, 0, 0)), m_lowAlarmColour(plat::RGB(51, 107, 225)),
      m_lineColour(plat::RGB(50, 205, 50)), m_backColour(plat::RGB(255, 255, 255)), m_maxRange(120),
      m_minRange(0), m_highLimit(100), m_lowLimit(20), m_maxRangeEx(3600), m_minRangeEx(0), m_historyPane(0),
      m_chartStyle(0), m_alarmTime(20), m_gprsDevice(0) {}

ChartPaneSetting::~ChartPaneSetting() = default;
