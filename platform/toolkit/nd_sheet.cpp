// nd_sheet.cpp - the sheet control, the text area's appending and caret,
// the clipboard, the standard key bindings and the window flag.
//
// A sheet holds no cell texts of its own: it shows a table of a size the
// program sets and asks the program for each text it paints (message 212,
// the column and row from ndtkit_sheet_get_request, the answer through
// ndtkit_sheet_set_answer). Column and row 0 are the headers. The program's
// table may be as large as it likes, since only the cells in view are asked.

#include "platform/toolkit/nd_internal.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextCursor>

#include <algorithm>

namespace {

// The table behind a sheet: its size and the request being answered.
class NdSheetModel : public QAbstractTableModel {
  public:
    NdSheetModel(ND_WIDGET w, QObject* parent) : QAbstractTableModel(parent), nd(w) {}
    int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : (int)rows; }
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : (int)cols; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !i.isValid()) return {};
        return ask(i.column() + 1, i.row() + 1);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return o == Qt::Horizontal ? ask(section + 1, 0) : ask(0, section + 1);
    }
    // ask: the program's text of one cell (1-based; 0 a header)
    QString ask(long col, long row) const {
        req_col = col;
        req_row = row;
        answer.clear();
        nd_deliver(nd, NDMSG_CELL_TEXT);
        return QString::fromUtf8(answer.c_str());
    }
    void resize(long c, long r) {
        beginResetModel();
        cols = c < 0 ? 0 : c;
        rows = r < 0 ? 0 : r;
        endResetModel();
    }

    ND_WIDGET nd;
    long cols = 0, rows = 0;
    long heading_rows = 0; // rows that are column headings, repeated on each printed page
    mutable long req_col = 0, req_row = 0;
    mutable std::string answer;
};

NdSheetModel* model_of(ND_WIDGET h) {
    NdWidget* w = nd_widget(h);
    if (!w || w->cls != ND_CLASS_SHEET || !w->qw) return nullptr;
    auto* v = qobject_cast<QTableView*>(w->qw.data());
    return v ? static_cast<NdSheetModel*>(v->model()) : nullptr;
}

QTableView* view_of(ND_WIDGET h) {
    NdWidget* w = nd_widget(h);
    if (!w || w->cls != ND_CLASS_SHEET || !w->qw) return nullptr;
    return qobject_cast<QTableView*>(w->qw.data());
}

std::string s_clipboard_text; // what ndvgm_clipboard_put last put

} // namespace

QWidget* nd_make_sheet(NdWidget* w, QWidget* parent) {
    auto* v = new QTableView(parent);
    v->setModel(new NdSheetModel(w->self, v));
    v->setSelectionMode(QAbstractItemView::ContiguousSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return v;
}

// expand_tabs: the line with each tab turned into the blanks up to the
// next stop of 8 columns.
static QString expand_tabs(const QString& line) {
    if (!line.contains('\t')) return line;
    QString out;
    for (QChar c : line) {
        if (c == '\t')
            out += QString(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    return out;
}

// sheet_lines: the whole table of a sheet, headers included, in columns as
// wide as their widest text with two blanks between them.
static void sheet_lines(NdSheetModel* m, std::vector<QString>& lines) {
    ND_WIDGET h = m->nd;
    std::vector<std::vector<QString>> table;
    std::vector<int> widths((size_t)m->cols + 1, 0);
    for (long r = 0; r <= m->rows; r++) {
        std::vector<QString> row;
        for (long c = 0; c <= m->cols; c++) {
            // the program answers each cell; it may be gone by the next
            if (!nd_widget(h)) return;
            // the corner shows nothing on the screen either
            QString t = r == 0 && c == 0 ? QString() : expand_tabs(m->ask(c, r));
            t.replace('\n', ' ');
            widths[(size_t)c] = std::max(widths[(size_t)c], (int)t.size());
            row.push_back(t);
        }
        table.push_back(std::move(row));
    }
    for (const std::vector<QString>& row : table) {
        QString line;
        for (size_t c = 0; c < row.size(); c++) {
            if (c > 0) line += "  ";
            line += row[c].leftJustified(widths[c], ' ');
        }
        // trailing blanks print nothing
        while (line.endsWith(' '))
            line.chop(1);
        lines.push_back(line);
    }
}

bool nd_text_lines(ND_WIDGET h, std::vector<QString>& lines, int* headings) {
    lines.clear();
    if (headings) *headings = 0;
    NdWidget* w = nd_widget(h);
    if (!w || !w->qw) return false;
    if (w->cls == ND_CLASS_TEXTAREA) {
        auto* a = qobject_cast<QPlainTextEdit*>(w->qw.data());
        if (!a) return false;
        QStringList all = a->toPlainText().split('\n');
        // the newline that ends the last line starts no line of its own
        if (all.size() > 1 && all.back().isEmpty()) all.removeLast();
        for (const QString& line : all)
            lines.push_back(expand_tabs(line));
        return true;
    }
    if (w->cls == ND_CLASS_SHEET) {
        NdSheetModel* m = model_of(h);
        if (!m) return false;
        sheet_lines(m, lines);
        // the line of column numbers, then the program's heading rows
        if (headings && !lines.empty())
            *headings =
                (int)std::min<long>((long)lines.size(), 1 + std::min(m->heading_rows, m->rows));
        return true;
    }
    return false;
}

int ndtkit_sheet_default(ND_WIDGET w, int message) {
    nd_mark_passed(w, message);
    return 0;
}

void ndtkit_sheet_set_size(ND_WIDGET sheet, long cols, long rows) {
    if (NdSheetModel* m = model_of(sheet)) m->resize(cols, rows);
}

void ndtkit_sheet_get_size(ND_WIDGET sheet, long* cols, long* rows) {
    NdSheetModel* m = model_of(sheet);
    if (cols) *cols = m ? m->cols : 0;
    if (rows) *rows = m ? m->rows : 0;
}

void ndtkit_sheet_set_heading_rows(ND_WIDGET sheet, long rows) {
    if (NdSheetModel* m = model_of(sheet)) m->heading_rows = rows < 0 ? 0 : rows;
}

void ndtkit_sheet_get_request(ND_WIDGET sheet, long* col, long* row) {
    NdSheetModel* m = model_of(sheet);
    if (col) *col = m ? m->req_col : 0;
    if (row) *row = m ? m->req_row : 0;
}

void ndtkit_sheet_set_answer(ND_WIDGET sheet, const char* text) {
    if (NdSheetModel* m = model_of(sheet)) m->answer = text ? text : "";
}

int ndtkit_sheet_get_selection(ND_WIDGET sheet, long* col, long* row, long* cols, long* rows) {
    long c = 0, r = 0, nc = 0, nr = 0;
    QTableView* v = view_of(sheet);
    NdSheetModel* m = model_of(sheet);
    if (v && m && v->selectionModel()) {
        const QItemSelection sel = v->selectionModel()->selection();
        long left = -1, top = -1, right = -1, bottom = -1;
        for (const QItemSelectionRange& range : sel) {
            if (left < 0 || range.left() < left) left = range.left();
            if (top < 0 || range.top() < top) top = range.top();
            if (range.right() > right) right = range.right();
            if (range.bottom() > bottom) bottom = range.bottom();
        }
        if (left >= 0 && top >= 0) {
            nc = right - left + 1;
            nr = bottom - top + 1;
            // whole rows or whole columns start at the header
            c = (left == 0 && nc == m->cols) ? 0 : left + 1;
            r = (top == 0 && nr == m->rows) ? 0 : top + 1;
        }
    }
    if (col) *col = c;
    if (row) *row = r;
    if (cols) *cols = nc;
    if (rows) *rows = nr;
    return nc > 0 && nr > 0;
}

void ndtkit_text_append(ND_WIDGET widget, const char* text) {
    NdWidget* w = nd_widget(widget);
    auto* a = w && w->qw ? qobject_cast<QPlainTextEdit*>(w->qw.data()) : nullptr;
    if (!a) return;
    QTextCursor c(a->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QString::fromUtf8(text ? text : ""));
}

void ndtkit_text_set_caret(ND_WIDGET widget, long pos) {
    NdWidget* w = nd_widget(widget);
    auto* a = w && w->qw ? qobject_cast<QPlainTextEdit*>(w->qw.data()) : nullptr;
    if (!a) return;
    QTextCursor c = a->textCursor();
    if (pos < 0)
        c.movePosition(QTextCursor::End);
    else
        c.setPosition((int)std::min<long>(pos, a->document()->characterCount() - 1));
    a->setTextCursor(c);
}

int ndvgm_clipboard_put(const char* text) {
    s_clipboard_text = text ? text : "";
    QClipboard* cb = QApplication::clipboard();
    if (!cb) return 0;
    cb->setText(QString::fromUtf8(s_clipboard_text.c_str()));
    return 1;
}

const char* nd_clipboard_last() {
    return s_clipboard_text.c_str();
}

int ndvgm_std_key(int which) {
    return which == ND_STD_KEY_COPY ? 'c' : 0;
}

int ndvgm_event_is_key(int key, int which) {
    const NdEvent& e = nd_current_event();
    if (key == 0 || e.kind != ND_EVENT_KEY) return 0;
    if (which == ND_STD_KEY_COPY) {
        // the copy binding: Ctrl+C, or Ctrl+Insert
        if (!(e.modifiers & NDMOD_CTRL)) return 0;
        if (e.key == NDKEY_INSERT) return 1;
        return e.key == NDKEY_CHAR && (e.ch == key || e.ch == key - 'a' + 'A' || e.ch == 3);
    }
    return e.key == NDKEY_CHAR && e.ch == key;
}

void ndvgm_window_set_flag(ND_WIDGET window, int on) {
    NdWidget* w = nd_widget(window);
    if (!w || !w->window || !w->window->qw) return;
    QWidget* q = w->window->qw;
    const bool visible = q->isVisible();
    q->setWindowFlag(Qt::WindowStaysOnTopHint, on != 0);
    if (visible) q->show();
}

int ndvgm_window_get_flag(ND_WIDGET window) {
    NdWidget* w = nd_widget(window);
    if (!w || !w->window || !w->window->qw) return 0;
    return (w->window->qw->windowFlags() & Qt::WindowStaysOnTopHint) ? 1 : 0;
}
