#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "fileinfo/digest_list_matcher.h"
#include "platform/file_system.h"
#include "results/export_log.h"
#include "results/web_settings.h"
#include "run/prepare_run.h"
#include "scan/size_bounds.h"
#include "scan/time_window.h"
#include "tessaly_version.h"
#include "ui/about_dialog.h"
#include "ui/access_keys.h"
#include "ui/app_font.h"
#include "ui/application_icon.h"
#include "ui/click_label.h"
#include "ui/desktop_shell.h"
#include "ui/filters_dialog.h"
#include "ui/log_file_dialog.h"
#include "ui/message_boxes.h"
#include "ui/message_texts.h"
#include "ui/path_text.h"
#include "ui/program_folder.h"
#include "ui/result_list_view.h"
#include "ui/svg_picture.h"
#include "ui/window_placement.h"
#include "ui/worker_call.h"

namespace tessaly::ui {

namespace {

constexpr char kIdleText[] = "Idle...";

// The folder picker's answer without blanks and control characters at either end.
QString WithoutOuterBlanks(QString text) {
  while (!text.isEmpty() && text.front().unicode() <= 0x20) text.remove(0, 1);
  while (!text.isEmpty() && text.back().unicode() <= 0x20) text.chop(1);
  return text;
}

}  // namespace

MainWindow::MainWindow(FiltersDialog* filters, AboutDialog* about, MessageBoxes& messages,
                       DesktopShell& shell, FileInfoOperations fileInfo, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      filters_(filters),
      about_(about),
      messages_(messages),
      shell_(shell),
      fileInfo_(std::move(fileInfo)) {
  setObjectName(QStringLiteral("Form1"));
  layoutScale_ = LayoutScale(this) * ScaleToFitScreen();
  if (layoutScale_ < LayoutScale(this)) {
    // Smaller all through: the text shrinks with the controls that hold it.
    QFont smaller = font();
    smaller.setPointSizeF(smaller.pointSizeF() * layoutScale_ / LayoutScale(this));
    setFont(smaller);
  }
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  client_ = client;
  // The layout's size is the window's size at start and its least; the window may be made
  // larger or maximised, and the list takes the room.
  client->setMinimumSize(Px(kClientWidth), Px(kClientHeight));
  client->resize(Px(kClientWidth), Px(kClientHeight));
  buildLayout(client);
  buildMenus();
  applyTabOrder();
  client->installEventFilter(this);

  connect(&runs_, &RunController::statusChanged, this, &MainWindow::setStatus);
  connect(&runs_, &RunController::ended, this, &MainWindow::onRunEnded);

  setWindowTitle(QStringLiteral("Quillmoor Tessaly v") + QLatin1String(kShortVersion));
  folderEdit_->setText(PathText(platform::SystemRootFolder()));
  searchButton_->setFocus(Qt::OtherFocusReason);

  adjustSize();
  resize(minimumSizeHint().expandedTo(size()));
  centreOnDesktop();
}

// The header band, the search panel and the bottom strip take the width; the badges and
// Exit keep their distance to the right edge; the status line and the list take the width
// and the list the height.
void MainWindow::followClientSize() {
  const int grownWidth = std::max(0, client_->width() - Px(kClientWidth));
  const int grownHeight = std::max(0, client_->height() - Px(kClientHeight));
  for (const Anchored& a : anchored_) {
    QRect place = a.atLayoutSize;
    if (a.right) {
      if (a.left)
        place.setWidth(place.width() + grownWidth);
      else
        place.translate(grownWidth, 0);
    }
    if (a.bottom) {
      if (a.top)
        place.setHeight(place.height() + grownHeight);
      else
        place.translate(0, grownHeight);
    }
    a.widget->setGeometry(place);
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) followClientSize();
  if (watched == statusLine_ && event->type() == QEvent::MouseButtonRelease) ShowUnreadable();
  return QMainWindow::eventFilter(watched, event);
}

// At a large dpi on a small screen the layout would run off the screen, with the title bar
// or the bottom row of buttons out of reach, and the window cannot be resized. It is then
// made smaller as a whole, enough for the whole frame to fit the screen's available area.
// Where the title bar, the whole width and every control down to the bottom buttons fit,
// nothing changes, even if the margin under the buttons runs a little off the screen.
double MainWindow::ScaleToFitScreen() {
  ScreenNeeds needs;
  needs.layout = QSize(Scaled(this, kClientWidth), Scaled(this, kReachableHeight));
  // The menu bar is not built yet; one with a menu of the same font is as high.
  QMenuBar menuProbe;
  menuProbe.setFont(font());
  menuProbe.addMenu(QStringLiteral("File"));
  needs.menuHeight = menuProbe.sizeHint().height();
  needs.titleHeight = Scaled(this, kTitleBarEstimate);
  needs.borderWidth = Scaled(this, kBorderEstimate);
  if (FitFactor(needs, AvailableArea(*this)) >= 1.0) return 1.0;
  needs.layout.setHeight(Scaled(this, kClientHeight + kBorderEstimate));
  return FitFactor(needs, AvailableArea(*this));
}

int MainWindow::Px(int pixelsAt96Dpi) const {
  return static_cast<int>(std::lround(pixelsAt96Dpi * layoutScale_));
}

// Centred on the desktop by its frame, and within the screen's available area as far as it
// fits, title bar first. Until the window manager has framed the window its frame is not
// known, so the window is placed again once it is, unless it was moved by then.
void MainWindow::centreOnDesktop() {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    CentreFrameOver(*this, screen->virtualGeometry(), nullptr, true);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (framePlaced_) return;
  framePlaced_ = true;
  const QPoint placed = pos();
  auto* waitForFrame = new QTimer(this);
  waitForFrame->setInterval(20);
  connect(waitForFrame, &QTimer::timeout, this, [this, waitForFrame, placed, tries = 0]() mutable {
    const bool framed = frameGeometry() != geometry();
    if (framed && pos() == placed) centreOnDesktop();
    if (framed || ++tries >= 50) waitForFrame->deleteLater();
  });
  waitForFrame->start();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildLayout(QWidget* client) {
  const auto place = [this](QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
  };
  const auto panel = [&](QWidget* parent, const char* name, int left, int top, int width,
                         int height) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    place(frame, left, top, width, height);
    return frame;
  };
  const auto label = [this](QWidget* parent, const char* name, const char* caption, int left,
                            int top) {
    auto* text = new QLabel(QString::fromLatin1(caption), parent);
    text->setObjectName(QString::fromLatin1(name));
    text->move(Px(left), Px(top));
    text->adjustSize();
    return text;
  };
  const auto edit = [&](QWidget* parent, const char* name, const char* value, int left, int top,
                        int width, int height) {
    auto* field = new QLineEdit(QString::fromLatin1(value), parent);
    field->setObjectName(QString::fromLatin1(name));
    place(field, left, top, width, height);
    return field;
  };
  const auto button = [&](QWidget* parent, const char* name, const char* caption, int left, int top,
                          int width, int height) {
    auto* push = new QPushButton(QString::fromLatin1(caption), parent);
    push->setObjectName(QString::fromLatin1(name));
    // Enter presses the push button that has the focus.
    push->setAutoDefault(true);
    place(push, left, top, width, height);
    return push;
  };
  const qreal ratio = devicePixelRatioF();

  // Header band: white, raised by one pixel.
  QFrame* headerBand = panel(client, "Panel3", 0, 0, 785, 73);
  headerBand->setFrameStyle(QFrame::Panel | QFrame::Raised);
  headerBand->setLineWidth(1);
  headerBand->setAutoFillBackground(true);
  QPalette white = headerBand->palette();
  white.setColor(QPalette::Window, Qt::white);
  headerBand->setPalette(white);

  auto* logo = new QLabel(headerBand);
  logo->setObjectName(QStringLiteral("Image1"));
  place(logo, 19, 18, 38, 38);
  logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  logo->setPixmap(
      SvgPicture(QStringLiteral(":/header/magnifier-page.svg"), QSize(Px(40), Px(40)), ratio));

  // The title in two words: the first in grey, the second in the text colour.
  QFont title(WindowFontFamily());
  title.setPointSizeF(16 * layoutScale_ / LayoutScale(this));
  title.setStyleStrategy(QFont::PreferAntialias);
  QLabel* titleFirstWord = label(headerBand, "Label19", "Quillmoor", 70, 23);
  titleFirstWord->setFont(title);
  QPalette grey = titleFirstWord->palette();
  grey.setColor(QPalette::WindowText, QColor(147, 147, 147));
  titleFirstWord->setPalette(grey);
  titleFirstWord->adjustSize();
  QLabel* titleSecondWord = label(headerBand, "Label18", "Tessaly", 219, 23);
  titleSecondWord->setFont(title);
  titleSecondWord->adjustSize();

  QFrame* badgeBand = panel(headerBand, "Panel5", 448, 1, 336, 71);
  // Scaled and rounded, the band could cover the header's bottom or right frame line; it
  // stays inside the frame.
  badgeBand->setGeometry(badgeBand->geometry().intersected(headerBand->contentsRect()));
  badgeBand->setAutoFillBackground(true);
  badgeBand->setPalette(white);
  const auto badge = [&](const char* name, const char* picture, const char* hint, int left) {
    auto* image = new ClickLabel(badgeBand);
    image->setObjectName(QString::fromLatin1(name));
    place(image, left, 24, 61, 24);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(SvgPicture(QStringLiteral(":/header/%1.svg").arg(QLatin1String(picture)),
                                QSize(Px(60), Px(23)), ratio));
    image->setToolTip(QString::fromLatin1(hint));
    return image;
  };
  ClickLabel* facebookBadge = badge("imgFacebookLike", "like-badge", "Follow us on Facebook", 151);
  ClickLabel* tweetBadge = badge("imgTweet", "tweet-badge", "Follow us on Twitter", 231);
  // A page that did not open is named in the message as the badge's hint names it.
  connect(facebookBadge, &ClickLabel::clicked, this,
          [this] { openMakerPage("Follow us on Facebook", settings::MakerFacebookPage); });
  connect(tweetBadge, &ClickLabel::clicked, this,
          [this] { openMakerPage("Follow us on Twitter", settings::MakerTwitterPage); });

  // Search parameters.
  QFrame* searchPanel = panel(client, "Panel7", 0, 73, 785, 135);
  label(searchPanel, "Label3", "File mask:", 15, 20);
  fileMaskEdit_ = edit(searchPanel, "edFileMask", "*.exe", 15, 39, 161, 23);
  label(searchPanel, "Label2", "Search type:", 186, 20);
  searchTypeCombo_ = new QComboBox(searchPanel);
  searchTypeCombo_->setObjectName(QStringLiteral("cb"));
  searchTypeCombo_->setEditable(false);
  for (int index = 0; index < WindowSearchTypeCount(); ++index)
    searchTypeCombo_->addItem(QString::fromLatin1(SearchTypeAtWindowIndex(index)->caption));
  connect(searchTypeCombo_, &QComboBox::currentIndexChanged, this,
          &MainWindow::onSearchTypeChanged);
  searchTypeCombo_->setCurrentIndex(0);
  // Plain-text items of a fixed height in the drop-down, not the style's taller entries.
  auto* searchTypeItems = new QListView(searchTypeCombo_);
  searchTypeItems->setUniformItemSizes(true);
  searchTypeItems->setStyleSheet(QStringLiteral("QListView::item { height: %1px; }").arg(Px(17)));
  searchTypeCombo_->setView(searchTypeItems);
  place(searchTypeCombo_, 186, 39, 166, 23);
  label(searchPanel, "Label1", "Search string (support wildcard):", 362, 20);
  searchStringEdit_ = edit(searchPanel, "edSearchString", "*", 362, 39, 262, 23);
  // For a digest list the search string is the list's file, picked with this button.
  digestListButton_ = button(searchPanel, "btnDigestList", "...", 574, 38, 50, 25);
  digestListButton_->setToolTip(QStringLiteral("Choose the digest list"));
  digestListButton_->hide();
  filtersButton_ = button(searchPanel, "btnFilters", "Filters", 630, 37, 140, 25);
  label(searchPanel, "Label4", "Select folder to scan:", 15, 76);
  folderEdit_ = edit(searchPanel, "edPath", "", 15, 95, 407, 23);
  browseButton_ = button(searchPanel, "btnBrowse", "...", 428, 94, 50, 25);
  searchButton_ = button(searchPanel, "btnSearch", "Search", 484, 94, 140, 25);
  QFont bold = searchButton_->font();
  bold.setBold(true);
  searchButton_->setFont(bold);
  searchButton_->setDefault(true);
  stopButton_ = button(searchPanel, "btnStop", "Stop", 630, 94, 140, 25);
  stopButton_->setEnabled(false);

  // Bottom strip, margins and the list.
  QFrame* bottomStrip = panel(client, "Panel4", 0, 514, 785, 57);
  exportButton_ = button(bottomStrip, "btnExport", "Export List", 15, 16, 140, 25);
  exportButton_->setEnabled(false);
  clearListButton_ = button(bottomStrip, "btnClearList", "Clear List", 161, 16, 140, 25);
  clearListButton_->setEnabled(false);
  // The count found and the time taken, once a run has ended.
  runSummary_ = new QLabel(bottomStrip);
  runSummary_->setObjectName(QStringLiteral("RunSummary"));
  runSummary_->setTextFormat(Qt::PlainText);
  place(runSummary_, 315, 16, 300, 25);
  exitButton_ = button(bottomStrip, "btnExit", "Exit", 630, 16, 140, 25);
  panel(client, "Panel1", 0, 208, 15, 306);
  panel(client, "Panel2", 770, 208, 15, 306);
  QFrame* listPanel = panel(client, "Panel6", 15, 208, 755, 306);
  statusLine_ = edit(listPanel, "StatusEdit", kIdleText, 0, 0, 755, 21);
  // Read-only and never focused, but enabled: its text is read as any other, not greyed.
  statusLine_->setReadOnly(true);
  statusLine_->setFocusPolicy(Qt::NoFocus);
  statusLine_->installEventFilter(this);
  panel(listPanel, "Panel8", 0, 21, 755, 18);
  resultList_ = new ResultListView(listPanel);
  resultList_->setObjectName(QStringLiteral("Lv"));
  place(resultList_, 0, 39, 755, 267);
  resultList_->setModel(&model_);
  resultList_->SetColumnWidths(layoutScale_);
  resultList_->verticalHeader()->setDefaultSectionSize(Px(ResultListView::kRowHeight));
  resultList_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(resultList_, &ResultListView::copyRequested, this, &MainWindow::CopySelectedPaths);
  connect(&model_, &ResultListModel::sortLost, resultList_, &ResultListView::ClearSortIndicator);

  connect(searchButton_, &QPushButton::clicked, this, &MainWindow::onSearchClicked);
  connect(stopButton_, &QPushButton::clicked, this, &MainWindow::onStopClicked);
  connect(exitButton_, &QPushButton::clicked, this, &MainWindow::onExitClicked);
  connect(browseButton_, &QPushButton::clicked, this, &MainWindow::onBrowseClicked);
  connect(filtersButton_, &QPushButton::clicked, this, &MainWindow::onFiltersClicked);
  connect(exportButton_, &QPushButton::clicked, this, &MainWindow::onExportClicked);
  connect(clearListButton_, &QPushButton::clicked, this, &MainWindow::onClearListClicked);
  connect(digestListButton_, &QPushButton::clicked, this, &MainWindow::onBrowseDigestListClicked);

  const auto anchor = [&](QWidget* widget, bool right, bool bottom, bool left, bool top) {
    anchored_.push_back({widget, widget->geometry(), right, bottom, left, top});
  };
  anchor(headerBand, true, false, true, true);
  anchor(badgeBand, true, false, false, true);
  anchor(searchPanel, true, false, true, true);
  anchor(bottomStrip, true, true, true, false);
  anchor(exitButton_, true, false, false, true);
  anchor(client->findChild<QWidget*>(QStringLiteral("Panel1")), false, true, true, true);
  anchor(client->findChild<QWidget*>(QStringLiteral("Panel2")), true, true, false, true);
  anchor(listPanel, true, true, true, true);
  anchor(statusLine_, true, false, true, true);
  anchor(listPanel->findChild<QWidget*>(QStringLiteral("Panel8")), true, false, true, true);
  anchor(resultList_, true, true, true, true);
}

void MainWindow::buildMenus() {
  const auto item = [](QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("File"));
  fileMenu->setObjectName(QStringLiteral("File1"));
  QAction* openChangelogItem = item(fileMenu, "OpenChangelog1", "Open Changelog");
  QAction* openLicenceItem = item(fileMenu, "OpenEULA1", "Open EULA");
  fileMenu->addSeparator()->setObjectName(QStringLiteral("N8"));
  QAction* exitItem = item(fileMenu, "Exit1", "Exit");
  QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("Help"));
  helpMenu->setObjectName(QStringLiteral("Help1"));
  QAction* homepageItem = item(helpMenu, "Homepage1", "Homepage");
  QAction* aboutItem = item(helpMenu, "About1", "About");
  AssignAccessKeys(menuBar());

  connect(openChangelogItem, &QAction::triggered, this,
          [this] { openBesideProgram("Open Changelog", "Changelog.txt"); });
  connect(openLicenceItem, &QAction::triggered, this,
          [this] { openBesideProgram("Open EULA", "EULA.txt"); });
  connect(exitItem, &QAction::triggered, this, &MainWindow::onExitClicked);
  connect(homepageItem, &QAction::triggered, this,
          [this] { openMakerPage("Homepage", settings::MakerHomePage); });
  connect(aboutItem, &QAction::triggered, this, &MainWindow::showAbout);

  entryMenu_ = new QMenu(this);
  entryMenu_->setObjectName(QStringLiteral("PopupMenu1"));
  const EntryMenuItems items = AddEntryMenuItems(*entryMenu_);
  AssignAccessKeys(entryMenu_);

  ResultListAccess access;
  access.selectedPath = [this] { return SelectedEntry(); };
  access.removeSelectedEntry = [this] {
    if (const auto row = SelectedRow()) RemoveEntry(*row);
  };
  entryActions_ =
      new EntryActions(std::move(access), messages_, shell_, DefaultEntryEngine(), this);
  entryActions_->Connect(*entryMenu_, items);

  // The menu acts on the entry under the mouse: one outside the selection becomes the
  // selection, one inside it becomes the current row and the selection stays.
  connect(resultList_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex under = resultList_->indexAt(at);
    if (under.isValid()) {
      QItemSelectionModel* selection = resultList_->selectionModel();
      if (selection->isRowSelected(under.row())) {
        selection->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
      } else {
        selection->setCurrentIndex(under,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      }
    }
    entryMenu_->popup(resultList_->viewport()->mapToGlobal(at));
  });
}

void MainWindow::applyTabOrder() {
  const QWidget* order[] = {exportButton_, clearListButton_, exitButton_,      resultList_,
                            statusLine_,   searchButton_,    searchTypeCombo_, searchStringEdit_,
                            fileMaskEdit_, stopButton_,      folderEdit_,      browseButton_,
                            filtersButton_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
}

std::optional<int> MainWindow::SelectedRow() const {
  const QItemSelectionModel* selection = resultList_->selectionModel();
  const QModelIndex current = selection->currentIndex();
  if (current.isValid() && selection->isRowSelected(current.row())) return current.row();
  const QModelIndexList rows = selection->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return std::min_element(
             rows.begin(), rows.end(),
             [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); })
      ->row();
}

void MainWindow::CopySelectedPaths() {
  QModelIndexList rows = resultList_->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(rows.size()));
  for (const QModelIndex& row : rows)
    paths.push_back(model_.EntryAt(static_cast<std::size_t>(row.row())));
  shell_.SetClipboard(ClipboardText(paths), ClipboardUriList(paths));
}

QWidget* MainWindow::ShowUnreadable() {
  const std::vector<Unreadable>& unreadable = runs_.LastRunUnreadable();
  if (unreadable.empty()) return nullptr;
  QString text;
  for (const Unreadable& u : unreadable) {
    text += QStringLiteral("cannot read %1 %2: %3\n")
                .arg(QLatin1String(u.folder ? "folder" : "file"), ShownText(u.path),
                     ShownText(u.reason));
  }
  auto* window = new QDialog(this);
  window->setObjectName(QStringLiteral("UnreadableList"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("Not read in the last search"));
  auto* list = new QPlainTextEdit(window);
  list->setObjectName(QStringLiteral("UnreadableText"));
  list->setReadOnly(true);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  list->setPlainText(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
  connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(list);
  layout->addWidget(buttons);
  const QRect room = AvailableArea(*this);
  window->resize(std::min(Px(640), room.width() * 9 / 10),
                 std::min(Px(360), room.height() * 9 / 10));
  window->show();
  return window;
}

void MainWindow::onSearchTypeChanged() {
  const bool digestList =
      searchTypeCombo_->currentIndex() == SearchTypeRowOf(SearchType::DigestList).windowIndex;
  digestListButton_->setVisible(digestList);
  searchStringEdit_->resize(Px(digestList ? 206 : 262), searchStringEdit_->height());
}

void MainWindow::onBrowseDigestListClicked() {
  const QString chosen =
      QFileDialog::getOpenFileName(this, QStringLiteral("Choose the digest list"));
  if (!chosen.isEmpty()) searchStringEdit_->setText(chosen);
}

std::optional<std::string> MainWindow::SelectedEntry() const {
  const std::optional<int> row = SelectedRow();
  if (!row) return std::nullopt;
  return model_.EntryAt(static_cast<std::size_t>(*row));
}

void MainWindow::RemoveEntry(int row) { model_.Remove(row); }

void MainWindow::setStatus(const QString& text) {
  statusLine_->setText(text);
  statusLine_->setCursorPosition(0);
}

void MainWindow::onSearchClicked() {
  if (IsRunning()) return;
  const std::string folder = PathBytes(folderEdit_->text());
  const std::string fileMask = fileMaskEdit_->text().toStdString();
  const SearchType type =
      SearchTypeAtWindowIndex(std::max(0, searchTypeCombo_->currentIndex()))->type;
  // A digest list's search string is the list's file; it matches by the list instead.
  const bool digestList = type == SearchType::DigestList;
  const std::string searchString =
      digestList ? std::string("*") : searchStringEdit_->text().toStdString();
  RunInput input;
  input.folder = folder;
  input.fileMask = fileMask;
  input.type = type;
  input.searchString = searchString;
  if (digestList) {
    // Read whole and checked before the walk, as the command line does; "-" would be the
    // standard input there, here it is a file of that name.
    input.digestListFile = PathBytes(searchStringEdit_->text());
    if (input.digestListFile == "-") input.digestListFile = "./-";
  }
  const PreparedRun checked = CheckRunInput(input, fileInfo_);
  if (!checked.Ready()) {
    messages_.Show(ShownText(checked.message), MessageIcon::Error, MessageButtons::Ok);
    return;
  }
  // The dialog's second group is read as the command line reads its options, a duration
  // counting back from the moment Search is pressed.
  ScanFilters filters = filters_ ? filters_->CurrentFilters() : ScanFilters{};
  if (filters_) {
    EntryFiltersReading entry = filters_->ReadEntryFilters(CurrentFileTime());
    const std::uint64_t limitBytes = static_cast<std::uint64_t>(filters.maxSizeMB) << 20;
    if (entry.error.empty() && entry.filters.size.atLeast && filters.skipBySize &&
        filters.maxSizeMB > 0 && *entry.filters.size.atLeast > limitBytes) {
      entry.error = "The field \"At least\" asks for files of " +
                    SizeText(*entry.filters.size.atLeast) + " or more, above the limit of " +
                    std::to_string(filters.maxSizeMB) + " MB(s): no file is of both";
    }
    if (!entry.error.empty()) {
      messages_.Show(ShownText(entry.error), MessageIcon::Error, MessageButtons::Ok);
      return;
    }
    filters.entry = std::move(entry.filters);
  }

  setRunningControls();
  const PreparedRun run =
      input.digestListFile.empty()
          ? checked
          : CallOnWorker([&input, fileInfo = fileInfo_] { return PrepareRun(input, fileInfo); });
  if (!run.Ready()) {
    setEndedControls();
    messages_.Show(ShownText(run.message), MessageIcon::Error, MessageButtons::Ok);
    return;
  }
  model_.SetCandidateDescription({});
  if (run.digestList) {
    model_.SetCandidateDescription([matcher = run.digestList](std::string_view candidate) {
      const ListIndicator* indicator = matcher->IndicatorOf(candidate);
      return indicator != nullptr ? indicator->description : std::string();
    });
  }
  runSummary_->clear();
  runs_.Start(run.request, filters);
}

void MainWindow::setRunningControls() {
  // Stop takes the focus before the inputs are disabled; otherwise the focus would pass to
  // the next enabled control in the Tab order (Exit, from the folder field), and a second
  // Enter pressed during the run would close the window.
  stopButton_->setEnabled(true);
  stopButton_->setFocus(Qt::OtherFocusReason);
  searchButton_->setEnabled(false);
  clearListButton_->setEnabled(false);
  exportButton_->setEnabled(false);
  filtersButton_->setEnabled(false);
  browseButton_->setEnabled(false);
  fileMaskEdit_->setEnabled(false);
  searchStringEdit_->setEnabled(false);
  folderEdit_->setEnabled(false);
  searchTypeCombo_->setEnabled(false);
}

void MainWindow::setEndedControls() {
  const bool hasEntries = model_.Count() > 0;
  clearListButton_->setEnabled(hasEntries);
  exportButton_->setEnabled(hasEntries);
  filtersButton_->setEnabled(true);
  browseButton_->setEnabled(true);
  fileMaskEdit_->setEnabled(true);
  searchStringEdit_->setEnabled(true);
  folderEdit_->setEnabled(true);
  searchTypeCombo_->setEnabled(true);
  searchButton_->setEnabled(true);
  if (focusWidget() == stopButton_) searchButton_->setFocus(Qt::OtherFocusReason);
  stopButton_->setEnabled(false);
}

void MainWindow::onRunEnded(const QString& workerError) {
  setEndedControls();
  runSummary_->setText(QStringLiteral("%1 found in %2 s")
                           .arg(QLocale().toString(static_cast<qulonglong>(model_.Count())),
                                QLocale().toString(runs_.LastRunSeconds(), 'f', 1)));
  statusLine_->setToolTip(
      runs_.LastRunUnreadable().empty()
          ? QString()
          : QStringLiteral("Click for the folders and files that could not be read"));
  emit runEnded();
  if (!workerError.isEmpty()) {
    messages_.Show(SearchEndedEarlyText(workerError), MessageIcon::Error, MessageButtons::Ok);
  }
}

void MainWindow::onStopClicked() { runs_.RaiseStop(); }

void MainWindow::onExitClicked() {
  onStopClicked();
  exitRequested_ = true;
  close();
}

void MainWindow::showAbout() {
  if (about_ != nullptr) about_->ShowModalOver(this);
}

void MainWindow::openMakerPage(const char* action, const char* address) {
  const QString target = QString::fromLatin1(address);
  shell_.OpenDocument(target,
                      TellWhenNotOpened(this, messages_, QString::fromLatin1(action), target));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window's own close command (close box, Alt+F4) raises the close signal; Exit has
  // raised the stop signal instead.
  if (!exitRequested_) runs_.RaiseClose();
  runs_.Finish();
  event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Enter that no push button took presses Search, the window's default button.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier) {
    if (searchButton_->isEnabled()) searchButton_->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void MainWindow::onBrowseClicked() {
  const std::optional<QString> chosen = shell_.BrowseForFolder(QString(), this);
  if (chosen) folderEdit_->setText(WithoutOuterBlanks(*chosen));
}

void MainWindow::onFiltersClicked() {
  if (filters_) filters_->ShowCentredOver(this);
}

void MainWindow::onClearListClicked() {
  model_.Clear();
  exportButton_->setEnabled(false);
}

void MainWindow::onExportClicked() {
  if (model_.Count() == 0) return;
  std::unique_ptr<QFileDialog> dialog(NewLogFileDialog(this, QDateTime::currentDateTime()));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
  const QString path = WithLogSuffix(dialog->selectedFiles().first());
  dialog.reset();
  // A long list takes a while to write; the worker writes a copy of it, so the list may
  // change meanwhile.
  std::string failure;
  const bool written = CallOnWorker([entries = model_.Entries(), file = PathBytes(path), &failure] {
    return ExportListToFile(entries, file, &failure);
  });
  if (!written) {
    messages_.Show(ExportFailedText(path, QString::fromLocal8Bit(failure)), MessageIcon::Warning,
                   MessageButtons::Ok);
  }
}

void MainWindow::openBesideProgram(const char* action, const char* fileName) {
  const QString name = QString::fromLatin1(fileName);
  OpenProgramFolderFile(
      shell_, name,
      TellWhenNotOpened(this, messages_, QString::fromLatin1(action), ProgramFolder() + name));
}

}  // namespace tessaly::ui
