#pragma once

#include "controls/ControlStyle.h"

#include <QTableView>

// A report list whose rows are drawn by the program: 20-pixel rows, two columns that read as
// links ("编辑小说", "删除小说") and a column that shows "****" instead of its data. It only
// draws; the owner interprets clicks on the action cells (clicked and doubleClicked).
class CActionListCtrl : public QTableView
{
    Q_OBJECT
public:
    enum DrawStyle { NoStyle = 0, ActionStyle = 10 };
    enum ActionColumn { EditColumn = 1, DeleteColumn = 2, MaskColumn = 3 };
    static constexpr int kRowHeight = 20;

    explicit CActionListCtrl(QWidget* parent = nullptr,
                             const ControlStyle& style = ControlStyle::Default());

    // How many columns, from the left, each row draws.
    void SetColumnCount(int count);
    int ColumnCount() const { return m_columnCount; }
    void SetDrawStyle(int style);
    int DrawingStyle() const { return m_drawStyle; }
    // The topmost selected row, or -1.
    int FirstSelectedRow() const;
    const ControlStyle& Look() const { return m_look; }

private:
    int m_columnCount = 0;
    int m_drawStyle = NoStyle;
    ControlStyle m_look;
};
