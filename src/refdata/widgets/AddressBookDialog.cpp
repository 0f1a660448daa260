/*
 * Shows the address book table through the inherited grid and navigator, with edit boxes and a
 * photo preview for the current row, and can copy that row into a project table. Typing in a box
 * or changing the date calls write, which puts the book into editing and sets the field. The
 * book's current, field, rows and state signals, and the project's current signal, all call
 * showRow, which reloads every box. While showRow fills the boxes it sets m_showing, so the
 * dateChanged signal this raises is not written back. The Фото cell's button, Enter, its context
 * menu and the Del key all lead to choosePhoto or clearPhoto, which first check canChange.
 */
#include "refdata/widgets/AddressBookDialog.h"

#include "platform/AppInfo.h"
#include "refdata/AddressBook.h"
#include "refdata/ReferenceStore.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace kelvara {

namespace {

using namespace AddressBook;

// The date box shows this day as an empty box: the row has no date.
const QDate kNoDate(1899, 12, 30);
const QString kChooseHint = QStringLiteral("Выбрать фотографию объекта");
// Pixels kept for the ellipsis button at the cell's right edge. For a cell at x 100 with width 130
// (right edge 229), the text is clipped at 205 and the button spans 206 to 228, inset one pixel
// top and bottom.
constexpr int kButtonWidth = 24;

// The Фото column: the cell's text with an ellipsis button at its right end.
class PhotoDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Called on a left-button release inside the button; if it is unset, the click is still
    // swallowed but nothing happens.
    std::function<void(const QModelIndex &)> clicked;

    static QRect buttonRect(const QRect &cell)
    {
        return QRect(cell.right() - kButtonWidth + 1, cell.top() + 1, kButtonWidth - 1, cell.height() - 2);
    }

    // The text is painted in a rect narrowed by kButtonWidth so it never runs under the button.
    // The button is drawn with the view's style, or the application's when there is no widget.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem text = option;
        text.rect.setRight(option.rect.right() - kButtonWidth);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        const QWidget *w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, w);
    }

    // Left press, double-click and release inside the button are all consumed, so the base
    // delegate never sees them. Only the release fires clicked, so one press-release pair makes
    // one call.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::LeftButton && buttonRect(option.rect).contains(m->position().toPoint())) {
                if (event->type() == QEvent::MouseButtonRelease && clicked)
                    clicked(index);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // The hint appears only over the button; the rest of the cell keeps the base delegate's
        // tooltip.
        if (event->type() == QEvent::ToolTip && buttonRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), kChooseHint, view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

}   // namespace

AddressBookDialog::AddressBookDialog(ReferenceStore &store, Table &project, UserPrompt *prompt, QWidget *parent)
    : ReferenceEditForm(&store.addressBook(), prompt, parent),
      m_book(store.addressBook()),
      m_project(project),
      m_prompt(prompt)
{
    setObjectName(QStringLiteral("AddressBookDialog"));
    setWindowTitle(QStringLiteral("Адресная книга проектов"));
    navigator()->setHints(NavigatorBar::Hints::InsertPostVariant);

    // ---- The grid's Фото column -----------------------------------------------------------------
    TableModel *model = grid()->tableModel();
    // Finds the Фото column and sets widths: 300 for the address, 100 for the date, 130 for the
    // photo and 200 for any other column. Without a Фото column, m_photoColumn stays -1 and no
    // delegate is installed.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = model->columns()[size_t(c)].field;
        if (field == kPhoto)
            m_photoColumn = c;
        grid()->setColumnWidth(c, field == kAddress ? 300 : field == kDate ? 100 : field == kPhoto ? 130 : 200);
    }
    if (m_photoColumn >= 0) {
        auto *delegate = new PhotoDelegate(grid());
        // Makes the clicked cell current before choosePhoto, which works on the current row.
        delegate->clicked = [this](const QModelIndex &index) {
            grid()->setCurrentIndex(index);
            choosePhoto();
        };
        grid()->setItemDelegateForColumn(m_photoColumn, delegate);
    }
    m_clearPhoto = new QAction(QStringLiteral("Очистить фото..."), this);
    m_clearPhoto->setObjectName(QStringLiteral("ClearPhotoAction"));
    // The shortcut labels the menu item with Del; the key itself is caught in eventFilter.
    m_clearPhoto->setShortcut(QKeySequence(Qt::Key_Delete));
    m_clearPhoto->setShortcutContext(Qt::WidgetShortcut);   // Del is handled by the grid itself
    connect(m_clearPhoto, &QAction::triggered, this, &AddressBookDialog::clearPhoto);
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A menu appears only over a valid cell of the Фото column; exec blocks until it closes, so
    // the stack-local menu is safe to destroy afterwards.
    connect(grid(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = grid()->indexAt(pos);
        if (!index.isValid() || index.column() != m_photoColumn)
            return;
        grid()->setCurrentIndex(index);
        QMenu menu(this);
        menu.addAction(m_clearPhoto);
        menu.exec(grid()->viewport()->mapToGlobal(pos));
    });
    // activated comes from Enter, or from a click or double-click when the style chooses that.
    connect(grid(), &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.column() == m_photoColumn)
            choosePhoto();
    });
    // Lets eventFilter see the grid's key presses before the grid handles them.
    grid()->installEventFilter(this);

    // ---- The boxes of the current row -----------------------------------------------------------
    auto *details = new QWidget(this);
    m_executor = new QLineEdit(details);
    m_executor->setObjectName(QStringLiteral("ExecutorEdit"));
    m_company = new QLineEdit(details);
    m_company->setObjectName(QStringLiteral("CompanyEdit"));
    m_address = new QLineEdit(details);
    m_address->setObjectName(QStringLiteral("AddressEdit"));
    const struct {
        QLineEdit *box;
        const QString &field;
    } boxes[] = {{m_executor, kExecutor}, {m_company, kCompany}, {m_address, kAddress}};
    for (const auto &b : boxes) {
        const int pos = m_book.fieldIndex(b.field);
        // A positive field size becomes the box's limit; a missing field or a size of 0 leaves
        // Qt's default.
        if (pos >= 0 && m_book.fieldDef(pos).size > 0)
            b.box->setMaxLength(m_book.fieldDef(pos).size);
        // The lambda outlives the array, so it captures its own copy of the field name.
        const QString field = b.field;
        // textEdited fires only for the user's typing, not for setText in showRow.
        connect(b.box, &QLineEdit::textEdited, this, [this, field](const QString &t) { write(field, t); });
    }
    m_date = new QDateEdit(details);
    m_date->setObjectName(QStringLiteral("DateEdit"));
    m_date->setCalendarPopup(true);
    // The minimum date doubles as "no date": the special text " " is shown at the minimum, so the
    // box looks blank, and no earlier date can be entered.
    m_date->setMinimumDate(kNoDate);
    m_date->setSpecialValueText(QStringLiteral(" "));
    m_date->setDate(kNoDate);
    m_date->setMaximumWidth(140);
    // dateChanged also fires for setDate in showRow, hence the m_showing guard. kNoDate is stored
    // as a null value.
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_showing)
            write(kDate, d == kNoDate ? QVariant() : QVariant(d));
    });
    m_photo = new QLabel(details);
    m_photo->setObjectName(QStringLiteral("PhotoBox"));
    m_photo->setFixedSize(240, 180);
    m_photo->setFrameShape(QFrame::StyledPanel);
    m_photo->setFrameShadow(QFrame::Sunken);
    m_photo->setAlignment(Qt::AlignCenter);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Исполнитель:"), m_executor);
    form->addRow(QStringLiteral("Компания:"), m_company);
    form->addRow(QStringLiteral("Адрес проекта:"), m_address);
    form->addRow(QStringLiteral("Дата:"), m_date);
    auto *detailsLayout = new QHBoxLayout(details);
    detailsLayout->setContentsMargins(0, 4, 0, 0);
    detailsLayout->addLayout(form, 1);
    detailsLayout->addWidget(m_photo);
    // Puts the detail boxes just before the main layout's last item.
    mainLayout()->insertWidget(mainLayout()->count() - 1, details);

    m_toProject = new QPushButton(QStringLiteral("Добавить в проект"), this);
    m_toProject->setObjectName(QStringLiteral("AddToProjectButton"));
    m_toProject->setAutoDefault(false);
    // Puts the button before the button row's last item.
    buttonRow()->insertWidget(buttonRow()->count() - 1, m_toProject);
    connect(m_toProject, &QPushButton::clicked, this, &AddressBookDialog::addToProject);

    // Any change to the book's position, fields, rows or state, or to the project's current row,
    // refreshes the boxes and the button.
    connect(&m_book, &Table::currentChanged, this, &AddressBookDialog::showRow);
    connect(&m_book, &Table::fieldChanged, this, &AddressBookDialog::showRow);
    connect(&m_book, &Table::rowsChanged, this, &AddressBookDialog::showRow);
    connect(&m_book, &Table::stateChanged, this, &AddressBookDialog::showRow);
    connect(&m_project, &Table::currentChanged, this, &AddressBookDialog::showRow);
    showLoadFailure(m_book);
    showRow();
    resize(1020, 600);
}

// If checkBrowseOrPost throws, the pending edit is cancelled, so the dialog opens on stored
// values.
void AddressBookDialog::prepare()
{
    try {
        m_book.checkBrowseOrPost();
    } catch (...) {
        m_book.cancel();
    }
    showLoadFailure(m_book);
    showRow();
}

void AddressBookDialog::showRow()
{
    const bool row = m_book.hasCurrent();
    auto text = [&](const QString &field) {
        return row && m_book.hasField(field) ? m_book.asString(field) : QString();
    };
    m_showing = true;
    const std::pair<QLineEdit *, QString> boxes[] = {
        {m_executor, kExecutor}, {m_company, kCompany}, {m_address, kAddress}};
    for (const auto &[box, field] : boxes) {
        const QString value = text(field);
        // Text is set only when it differs, because setText moves the cursor. write triggers
        // fieldChanged and then showRow after each keystroke, so an unconditional set would
        // disturb the box being typed in.
        if (box->text() != value)
            box->setText(value);
        box->setEnabled(row);
        box->setReadOnly(m_book.isReadOnly());
    }
    const QVariant date = row && m_book.hasField(kDate) ? m_book.value(kDate) : QVariant();
    // A null or missing date shows kNoDate, which displays blank.
    const QDate d = date.isNull() ? kNoDate : date.toDate();
    if (m_date->date() != d)
        m_date->setDate(d);
    m_date->setEnabled(row);
    m_date->setReadOnly(m_book.isReadOnly());
    m_showing = false;

    // With no row or no Фото field, the bytes are empty, giving "Нет фото". Non-empty bytes that
    // QImage cannot decode give "Фото не читается".
    const QByteArray bytes = row && m_book.hasField(kPhoto) ? m_book.value(kPhoto).toByteArray() : QByteArray();
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        m_photo->setPixmap(QPixmap());
        m_photo->setText(bytes.isEmpty() ? QStringLiteral("Нет фото") : QStringLiteral("Фото не читается"));
    } else {
        // a large photograph is scaled for the box; the stored one stays as it is
        m_photo->setPixmap(QPixmap::fromImage(
            image.scaled(m_photo->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // Copying needs both a current address row and a current project row.
    m_toProject->setEnabled(row && m_project.hasCurrent());
}

// Ignored while showRow fills the boxes or when there is no current row. It starts editing if
// needed. On a TableError the user is told and showRow puts the stored values back into the boxes;
// other exceptions pass through.
void AddressBookDialog::write(const QString &field, const QVariant &value)
{
    if (m_showing || !m_book.hasCurrent())
        return;
    try {
        if (!m_book.isEditing())
            m_book.edit();
        m_book.setValue(field, value);
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), programName(), PromptIcon::Error);
        showRow();
    }
}

// False with no current row, or when the book is read-only; the read-only case also tells the
// user.
bool AddressBookDialog::canChange()
{
    if (!m_book.hasCurrent())
        return false;
    if (m_book.isReadOnly()) {
        if (m_prompt)
            m_prompt->notify(QStringLiteral("Адресная книга открыта только для чтения: ее файл не удалось прочитать."),
                             programName(), PromptIcon::Error);
        return false;
    }
    return true;
}

void AddressBookDialog::choosePhoto()
{
    // Choosing a file needs the prompt, so without it the photo cannot be changed.
    if (!canChange() || !m_prompt)
        return;
    const QString path = m_prompt->chooseOpenFile({QStringLiteral("Фото проекта"),
                                                   QStringLiteral("Изображения формата BMP (*.bmp)|*.bmp"),
                                                   QStringLiteral("bmp"),
                                                   {}});
    if (path.isEmpty())
        return;
    // the file is read first: a file that cannot be taken leaves the row as it was
    const Photo photo = readPhoto(path);
    if (!photo.error.isEmpty()) {
        m_prompt->notify(photo.error, QStringLiteral("Ошибка"), PromptIcon::Error);
        return;
    }
    write(kPhoto, photo.bytes);
    // The limit is shown as kMaxPhotoBytes divided by 1 MB in integer division, so a limit that is
    // not whole megabytes appears rounded down.
    if (photo.reduced())
        m_prompt->notify(QStringLiteral("Изображение %1×%2 точек больше, чем может хранить адресная книга (%3 МБ). "
                                        "Сохранена уменьшенная копия %4×%5 точек.")
                             .arg(photo.original.width())
                             .arg(photo.original.height())
                             .arg(kMaxPhotoBytes / (1024 * 1024))
                             .arg(photo.stored.width())
                             .arg(photo.stored.height()),
                         programName(), PromptIcon::Information);
}

void AddressBookDialog::clearPhoto()
{
    if (!canChange())
        return;
    // A null value empties Фото, through the same editing path as typing.
    write(kPhoto, QVariant());
}

void AddressBookDialog::addToProject()
{
    // A pending edit is posted first, so the project receives stored values. A TableAbort ends
    // silently; a TableError is shown. Either way the dialog stays open.
    if (m_book.isEditing()) {
        try {
            m_book.post();
        } catch (const TableAbort &) {
            return;
        } catch (const TableError &e) {
            if (m_prompt)
                m_prompt->notify(e.message(), programName(), PromptIcon::Error);
            return;
        }
    }
    // Checked after the post, which may change what is current.
    if (!m_book.hasCurrent() || !m_project.hasCurrent())
        return;
    try {
        copyToProject(m_book, m_project);
    } catch (const TableError &e) {
        if (m_prompt)
            m_prompt->notify(e.message(), programName(), PromptIcon::Error);
        return;
    }
    // Closes the dialog only after a successful copy.
    accept();
}

bool AddressBookDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only an unmodified Del on the Фото column is taken; every other key goes on to the base
    // filter.
    if (watched == grid() && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // keys typed into an open cell editor go to the editor, not here
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier &&
            grid()->currentIndex().column() == m_photoColumn) {
            clearPhoto();
            return true;
        }
    }
    return ReferenceEditForm::eventFilter(watched, event);
}

}   // namespace kelvara
