// The record list of the "Data Record" pages: a row per stored record or status answer, the
// number, header, station, date and time, then the analog and pulse values and one column per
// input and relay state. Odd rows are shaded.
#pragma once

#include "setup/common/CListCtrl.h"

#include <string>
#include <vector>

class RecordFrame;
class StatusFrame;

class CRecordList : public CListCtrl {
    Q_OBJECT
public:
    // Which columns a tool shows: KelmarTool A01-A11, P01-P08, K01-K11, O01-O04; FenwitTool
    // A01-A04, D01-D04, O01-O02.
    struct Shape {
        std::string stationTitle;
        int analog;
        int pulse;
        char inputLetter;
        int inputs;
        int relays;
    };

    explicit CRecordList(QWidget* parent = nullptr);

    // The columns, their widths multiplied by `scale`; once.
    void SetupColumns(const Shape& shape, double scale);
    // A row at `row` numbered `number` ("%02d"): record `record` of `frame`, or a status answer.
    // Values missing show "null".
    int AddRecordRow(int row, int number, const RecordFrame& frame, int record, const std::string& date,
                     const std::string& time);
    int AddStatusRow(int row, int number, const StatusFrame& status, const std::string& date);

private:
    int AddRow(int row, int number, const std::string& header, const std::string& station,
               const std::string& date, const std::string& time, const std::vector<std::string>& analog,
               const std::vector<std::string>& pulse, const std::string& inputs, const std::string& relays);

    Shape m_shape{"Station ID", 11, 8, 'K', 11, 4};
};
