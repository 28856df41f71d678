/*
 * Builds the main search window in code and drives one scan at a time from it. Search checks the
 * inputs, clears the list, locks the controls and starts a worker that reports into a sink shared
 * with the window. A timer moves matches and status text from that sink into the list model and
 * the status line, and ends the run once the worker is done or a stop or close signal is up.
 * Unless the window is destroyed in mid-run, a run ends in FinishRun, which restores the controls
 * and emits runEnded.
 */
#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <ctime>

#include "platform/file_system.h"
#include "results/export_log.h"
#include "results/web_settings.h"
#include "scan/search_input.h"
#include "scan/stop_signals.h"
#include "ui/access_keys.h"
#include "ui/app_font.h"
#include "ui/desktop_shell.h"
#include "ui/header_pictures.h"
#include "ui/log_file_dialog.h"
#include "ui/message_boxes.h"
#include "ui/program_folder.h"
#include "ui/uFrmAbout.h"
#include "ui/uFrmFilters.h"

namespace tessaly::ui {

namespace {

constexpr char kIdleText[] = "Idle...";
constexpr char kScanningText[] = "Scanning...";
constexpr char kScanStoppedText[] = "Scan stopped...";
constexpr char kScanFinishedText[] = "Scan finished...";
constexpr char kExportFailedMessage[] = "Failed to export the list.";

// The length is passed along, so the bytes need no terminator. NativeBytes goes the other way,
// with the same file name encoding.
QString Native(const std::string& bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string NativeBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

// The folder picker's answer without blanks and control characters at either end.
QString WithoutOuterBlanks(QString text) {
  while (!text.isEmpty() && text.front().unicode() <= 0x20) text.remove(0, 1);
  while (!text.isEmpty() && text.back().unicode() <= 0x20) text.chop(1);
  return text;
}

}  // namespace

// Both dialogs are kept as plain pointers and may be null: a search then runs with default
// filters, and the Filters and About commands do nothing. The window flags leave out the maximise
// button, in keeping with the fixed client area.
TForm1::TForm1(TFrmFilters* filters, TFrmAbout* about, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      filters_(filters),
      about_(about) {
  setObjectName(QStringLiteral("Form1"));
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  client->setFixedSize(Scaled(this, kClientWidth), Scaled(this, kClientHeight));
  // The order matters: BuildMenus connects to the two badges and the list that BuildLayout makes,
  // and SetTabOrder links widgets that must exist by then.
  BuildLayout(client);
  BuildMenus();
  SetTabOrder();
  // The client area is fixed; the menu bar adds its own height above it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // The timer is only set up here; RunScanThread starts it and FinishRun stops it, so an idle
  // window has no ticks. A coarse timer may drift from its interval, hence the precise type for 16
  // ms.
  frameTimer_.setTimerType(Qt::PreciseTimer);
  frameTimer_.setInterval(kFrameIntervalMs);
  connect(&frameTimer_, &QTimer::timeout, this, &TForm1::TakeReports);

  FormCreate();

  // Centred on the desktop, never above or left of its top-left corner.
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The rectangle spans the whole virtual desktop. With two 1920 pixel screens side by side and
    // a 785 pixel window, left is (3840 - 785) / 2 = 1527. A window wider than the desktop gives a
    // negative offset, and max() then keeps the desktop's own left edge.
    const QRect desktop = screen->virtualGeometry();
    move(std::max(desktop.left(), desktop.left() + (desktop.width() - width()) / 2),
         std::max(desktop.top(), desktop.top() + (desktop.height() - height()) / 2));
  }
}

// Does not go through FinishRun: a window destroyed in mid-run writes no status and emits no
// runEnded.
TForm1::~TForm1() {
  frameTimer_.stop();
  // The worker is let go, not waited for; it reports into a sink nobody reads.
  run_.reset();
}

// Positions and sizes are written in 96 dpi pixels relative to the parent widget, and the helpers
// scale them. Each widget has a parent, so Qt frees it with the window. The model must be attached
// to the list here, because SelectedRow uses the selection model that comes with it.
void TForm1::BuildLayout(QWidget* client) {
  const auto place = [this](QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(Scaled(this, left), Scaled(this, top), Scaled(this, width),
                        Scaled(this, height));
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
    text->move(Scaled(this, left), Scaled(this, top));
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
  Panel3 = panel(client, "Panel3", 0, 0, 785, 73);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel3->setLineWidth(1);
  Panel3->setAutoFillBackground(true);
  // This palette serves Panel5 as well. It shows only where autoFillBackground is on, since a
  // child widget otherwise leaves its background to the parent.
  QPalette white = Panel3->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel3->setPalette(white);

  Image1 = new QLabel(Panel3);
  Image1->setObjectName(QStringLiteral("Image1"));
  place(Image1, 19, 18, 38, 38);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image1->setPixmap(
      HeaderPicture(QStringLiteral("magnifier-page"), Scaled(this, 40), Scaled(this, 40), ratio));

  QFont title(WindowFontFamily());
  title.setPointSize(16);
  title.setStyleStrategy(QFont::PreferAntialias);
  Label19 = label(Panel3, "Label19", "Quillmoor", 70, 23);
  Label19->setFont(title);
  QPalette grey = Label19->palette();
  grey.setColor(QPalette::WindowText, QColor(147, 147, 147));
  Label19->setPalette(grey);
  // The helper sized the label for the default font, so it is measured again after the larger
  // title font is set; without this the caption would be cut off.
  Label19->adjustSize();
  Label18 = label(Panel3, "Label18", "Tessaly", 219, 23);
  Label18->setFont(title);
  Label18->adjustSize();

  Panel5 = panel(Panel3, "Panel5", 448, 1, 336, 71);
  // Panel5 lies inside the raised edge of Panel3: it starts at 1 and is 71 high in a band of 73,
  // and it ends at 448 + 336 = 784 of 785. One pixel of the edge stays visible above, below and to
  // the right.
  Panel5->setAutoFillBackground(true);
  Panel5->setPalette(white);
  const auto badge = [&](const char* name, const char* picture, const char* hint, int left) {
    auto* image = new ClickableImage(Panel5);
    image->setObjectName(QString::fromLatin1(name));
    place(image, left, 24, 61, 24);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(
        HeaderPicture(QString::fromLatin1(picture), Scaled(this, 60), Scaled(this, 23), ratio));
    image->setToolTip(QString::fromLatin1(hint));
    image->setCursor(Qt::PointingHandCursor);
    return image;
  };
  imgFacebookLike = badge("imgFacebookLike", "like-badge", "Follow us on Facebook", 151);
  imgTweet = badge("imgTweet", "tweet-badge", "Follow us on Twitter", 231);

  // Search parameters.
  Panel7 = panel(client, "Panel7", 0, 73, 785, 135);
  Label3 = label(Panel7, "Label3", "File mask:", 15, 20);
  edFileMask = edit(Panel7, "edFileMask", "*.exe", 15, 39, 161, 23);
  Label2 = label(Panel7, "Label2", "Search type:", 186, 20);
  cb = new QComboBox(Panel7);
  cb->setObjectName(QStringLiteral("cb"));
  cb->setEditable(false);
  // The items go in by enum value, so an item's index is its SearchType. btnSearchClick casts the
  // index straight back; sorting or inserting items here would make it search by the wrong type.
  for (int type = 0; type < kSearchTypeCount; ++type)
    cb->addItem(QString::fromLatin1(SearchTypeCaption(static_cast<SearchType>(type))));
  cb->setCurrentIndex(0);
  // Plain-text items of a fixed height in the drop-down, not the style's taller entries.
  auto* cbItems = new QListView(cb);
  cbItems->setUniformItemSizes(true);
  cbItems->setStyleSheet(QStringLiteral("QListView::item { height: %1px; }").arg(Scaled(this, 17)));
  cb->setView(cbItems);
  place(cb, 186, 39, 166, 23);
  Label1 = label(Panel7, "Label1", "Search string (support wildcard):", 362, 20);
  edSearchString = edit(Panel7, "edSearchString", "*", 362, 39, 262, 23);
  btnFilters = button(Panel7, "btnFilters", "Filters", 630, 37, 140, 25);
  Label4 = label(Panel7, "Label4", "Select folder to scan:", 15, 76);
  edPath = edit(Panel7, "edPath", "", 15, 95, 407, 23);
  btnBrowse = button(Panel7, "btnBrowse", "...", 428, 94, 50, 25);
  btnSearch = button(Panel7, "btnSearch", "Search", 484, 94, 140, 25);
  QFont bold = btnSearch->font();
  bold.setBold(true);
  btnSearch->setFont(bold);
  btnSearch->setDefault(true);
  btnStop = button(Panel7, "btnStop", "Stop", 630, 94, 140, 25);
  btnStop->setEnabled(false);

  // Bottom strip, margins and the list.
  Panel4 = panel(client, "Panel4", 0, 514, 785, 57);
  btnExport = button(Panel4, "btnExport", "Export List", 15, 16, 140, 25);
  btnExport->setEnabled(false);
  btnClearList = button(Panel4, "btnClearList", "Clear List", 161, 16, 140, 25);
  btnClearList->setEnabled(false);
  btnExit = button(Panel4, "btnExit", "Exit", 630, 16, 140, 25);
  // The panels tile the client area exactly. Down the window, 73 + 135 + 306 + 57 = 571, and
  // across the middle 15 + 755 + 15 = 785. A change to one size has to be made up in its
  // neighbours.
  Panel1 = panel(client, "Panel1", 0, 208, 15, 306);
  Panel2 = panel(client, "Panel2", 770, 208, 15, 306);
  Panel6 = panel(client, "Panel6", 15, 208, 755, 306);
  StatusEdit = edit(Panel6, "StatusEdit", kIdleText, 0, 0, 755, 21);
  StatusEdit->setReadOnly(true);
  // Disabled as well as read-only, so it takes no focus or clicks; SetStatus can still change its
  // text.
  StatusEdit->setEnabled(false);
  Panel8 = panel(Panel6, "Panel8", 0, 21, 755, 18);
  Lv = new ResultListView(Panel6);
  Lv->setObjectName(QStringLiteral("Lv"));
  // Fills what the status line and Panel8 leave of Panel6: 21 + 18 + 267 = 306.
  place(Lv, 0, 39, 755, 267);
  Lv->setModel(&model_);
  // Comes after setModel, because the header has no column to resize until the model supplies it.
  Lv->header()->resizeSection(0, Scaled(this, ResultListView::kFileColumnWidth));
  // With this policy a right click only emits customContextMenuRequested; BuildMenus connects that
  // signal to the popup menu.
  Lv->setContextMenuPolicy(Qt::CustomContextMenu);

  connect(btnSearch, &QPushButton::clicked, this, &TForm1::btnSearchClick);
  connect(btnStop, &QPushButton::clicked, this, &TForm1::btnStopClick);
  connect(btnExit, &QPushButton::clicked, this, &TForm1::btnExitClick);
  connect(btnBrowse, &QPushButton::clicked, this, &TForm1::btnBrowseClick);
  connect(btnFilters, &QPushButton::clicked, this, &TForm1::btnFiltersClick);
  connect(btnExport, &QPushButton::clicked, this, &TForm1::btnExportClick);
  connect(btnClearList, &QPushButton::clicked, this, &TForm1::btnClearListClick);
}

void TForm1::BuildMenus() {
  File1 = menuBar()->addMenu(QStringLiteral("File"));
  File1->setObjectName(QStringLiteral("File1"));
  OpenChangelog1 = File1->addAction(QStringLiteral("Open Changelog"));
  OpenEULA1 = File1->addAction(QStringLiteral("Open EULA"));
  N8 = File1->addSeparator();
  Exit1 = File1->addAction(QStringLiteral("Exit"));
  Help1 = menuBar()->addMenu(QStringLiteral("Help"));
  Help1->setObjectName(QStringLiteral("Help1"));
  Homepage1 = Help1->addAction(QStringLiteral("Homepage"));
  About1 = Help1->addAction(QStringLiteral("About"));
  AssignAccessKeys(menuBar());

  connect(OpenChangelog1, &QAction::triggered, this, &TForm1::OpenChangelog1Click);
  connect(OpenEULA1, &QAction::triggered, this, &TForm1::OpenEULA1Click);
  connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
  connect(Homepage1, &QAction::triggered, this, &TForm1::Homepage1Click);
  connect(About1, &QAction::triggered, this, &TForm1::About1Click);
  connect(imgFacebookLike, &ClickableImage::clicked, this, &TForm1::imgFacebookLikeClick);
  connect(imgTweet, &ClickableImage::clicked, this, &TForm1::imgTweetClick);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  const EntryMenuItems items = AddEntryMenuItems(*PopupMenu1);
  Showfileproperties1 = items.Showfileproperties1;
  OpenContainingFolder1 = items.OpenContainingFolder1;
  DeleteFile1 = items.DeleteFile1;
  SearchonGoogle1 = items.SearchonGoogle1;
  LookuponVirusTotal1 = items.LookuponVirusTotal1;
  CopytoClipboard1 = items.CopytoClipboard1;
  CopyFileto1 = items.CopyFileto1;
  DeleteEntry1 = items.DeleteEntry1;
  AssignAccessKeys(PopupMenu1);

  // The entry actions get callbacks instead of a row or path, so each command works on the
  // selection as it is when the callback runs. With nothing selected, selectedPath gives no value
  // and removeSelectedEntry does nothing.
  ResultListAccess access;
  access.selectedPath = [this] { return SelectedEntry(); };
  access.removeSelectedEntry = [this] {
    if (const auto row = SelectedRow()) RemoveEntry(*row);
  };
  entryActions_ = new EntryActions(std::move(access), messagesInForce_, shellInForce_,
                                   DefaultEntryEngine(), this);
  entryActions_->Connect(*PopupMenu1, items);

  // The position arrives in the coordinates of the list's viewport, not of the list with its
  // header, so it is the viewport that maps it to the screen. popup() returns at once and leaves
  // the event loop running, so a scan's ticks go on behind the menu.
  connect(Lv, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(Lv->viewport()->mapToGlobal(at)); });
}

// Links each widget to the next, 12 links for the 13 listed. Focus starts on btnSearch, so the
// first Tab leads to cb. Qt passes over disabled widgets such as StatusEdit when Tab is pressed.
void TForm1::SetTabOrder() {
  const QWidget* order[] = {btnExport, btnClearList, btnExit,        Lv,         StatusEdit,
                            btnSearch, cb,           edSearchString, edFileMask, btnStop,
                            edPath,    btnBrowse,    btnFilters};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
}

// Called by the constructor once the widgets exist. Focus on Search lets Enter start a scan of the
// root folder with the default mask straight away.
void TForm1::FormCreate() {
  setWindowTitle(QStringLiteral("Quillmoor Tessaly v1.1"));
  edPath->setText(Native(platform::SystemRootFolder()));
  btnSearch->setFocus(Qt::OtherFocusReason);
}

// Gives the first selected row, or no value when nothing is selected; callers must test it before
// using the row as an index.
std::optional<int> TForm1::SelectedRow() const {
  const QModelIndexList rows = Lv->selectionModel()->selectedRows();
  if (rows.isEmpty()) return std::nullopt;
  return rows.first().row();
}

std::optional<std::string> TForm1::SelectedEntry() const {
  const std::optional<int> row = SelectedRow();
  if (!row) return std::nullopt;
  return model_.EntryAt(static_cast<std::size_t>(*row));
}

void TForm1::RemoveEntry(int row) { model_.Remove(row); }

void TForm1::SetStatus(const QString& text) { StatusEdit->setText(text); }

// The inputs are checked before anything changes, so after a rejected search the earlier results,
// the status line and the controls are as they were. The folder is converted to file system bytes,
// while the mask and the search string become UTF-8.
void TForm1::btnSearchClick() {
  if (IsRunning()) return;
  const std::string folder = NativeBytes(edPath->text());
  const std::string fileMask = edFileMask->text().toStdString();
  const std::string searchString = edSearchString->text().toStdString();
  const SearchInputCheck check = CheckSearchInputs(folder, fileMask, searchString);
  if (check.error != SearchInputError::None) {
    Messages().Show(QString::fromStdString(check.message), MessageIcon::Error, MessageButtons::Ok);
    return;
  }

  // Lets go of the handle from an earlier Stop before the new run begins. btnStopClick raises the
  // signal only while no handle is held, so a handle kept here would make Stop do nothing in this
  // run.
  stopMutexHandle_.reset();
  model_.Clear();
  SetRunningControls();
  // An empty selection in the combo box has index -1, which max() turns into 0, the first search
  // type.
  const ScanRequest request = CaptureScanRequest(
      folder, fileMask, static_cast<SearchType>(std::max(0, cb->currentIndex())), searchString);
  // The filters are read once, at the start, and Filters stays disabled during the run, so a scan
  // works with one set of settings from beginning to end.
  const ScanFilters filters = filters_ ? filters_->CurrentFilters() : ScanFilters{};
  // Has to come before RunScanThread: if the worker cannot start, that call finishes the run at
  // once, and a later write would cover its final text with "Scanning...".
  SetStatus(QString::fromLatin1(kScanningText));
  RunScanThread(request, filters);
}

// Locks what feeds or changes a run. The list and Exit are not touched, so entries can be selected
// and the window left while a scan goes on.
void TForm1::SetRunningControls() {
  btnSearch->setEnabled(false);
  btnStop->setEnabled(true);
  btnClearList->setEnabled(false);
  btnExport->setEnabled(false);
  btnFilters->setEnabled(false);
  btnBrowse->setEnabled(false);
  edFileMask->setEnabled(false);
  edSearchString->setEnabled(false);
  edPath->setEnabled(false);
  cb->setEnabled(false);
}

// Expects the run's last matches to be in the model already, since the count decides whether Clear
// List and Export List can be used.
void TForm1::SetEndedControls() {
  const bool hasEntries = model_.Count() > 0;
  btnClearList->setEnabled(hasEntries);
  btnExport->setEnabled(hasEntries);
  btnFilters->setEnabled(true);
  btnBrowse->setEnabled(true);
  edFileMask->setEnabled(true);
  edSearchString->setEnabled(true);
  edPath->setEnabled(true);
  cb->setEnabled(true);
  btnSearch->setEnabled(true);
  btnStop->setEnabled(false);
}

void TForm1::RunScanThread(const ScanRequest& request, const ScanFilters& filters) {
  // Each run gets a sink of its own. A worker let go earlier may still report, but into its old
  // sink, so its matches cannot turn up among those of the new run.
  sink_ = std::make_shared<ScanSink>();
  // The callbacks hold this local copy, not the member and not the window. The sink thus stays
  // alive for a late worker after FinishRun has reset sink_ or the window is gone.
  std::shared_ptr<ScanSink> sink = sink_;
  run_ = std::make_unique<ScanRun>(request, filters, ScanSink::ReportsInto(sink),
                                   [sink] { sink->MarkWorkerEnded(); });
  // A failed start ends the run inside the click, so runEnded comes before btnSearchClick returns.
  // Whoever waits for the signal has to connect before pressing Search.
  if (!run_->Started()) {
    FinishRun();
    return;
  }
  frameTimer_.start();
}

// Once a frame while a run lasts: the matches found since the last frame go into the list as
// one insertion, in walk order, and the status line shows the walker's latest text.
void TForm1::TakeReports() {
  if (!sink_) return;
  ScanSink::Taken taken = sink_->Take();
  if (!taken.matches.empty()) model_.Append(std::move(taken.matches));
  if (taken.statusChanged) SetStatus(Native(taken.status));
  // The signals are polled, so a Stop takes effect at the next tick. The run is finished even if
  // the worker has not yet noticed the signal.
  if (taken.workerEnded || IsCloseRequested() || IsStopRequested()) FinishRun();
}

// Reached from a timer tick, from closing the window and from a failed start. The order is: stop
// the ticks, save the last matches, drop worker and sink, then restore the window.
void TForm1::FinishRun() {
  frameTimer_.stop();
  if (sink_) {
    // Takes once more, because the worker may have reported matches after the last tick; they
    // would be lost with the sink.
    ScanSink::Taken taken = sink_->Take();
    if (!taken.matches.empty()) model_.Append(std::move(taken.matches));
  }
  // The worker may still be inside one file; it is told to end and let go, and whatever it
  // reports from now on stays in a sink that nobody reads.
  run_.reset();
  sink_.reset();
  // Only the stop signal selects the stopped text. A run ended by the close signal alone reads
  // "Scan finished...", like one that ran to its end.
  SetStatus(QString::fromLatin1(IsStopRequested() ? kScanStoppedText : kScanFinishedText));
  SetEndedControls();
  // Emitted last, when IsRunning() is already false and the controls are back, so a receiver may
  // start the next search directly.
  emit runEnded();
}

// Only raises the signal and keeps its handle; TakeReports does the ending. Further presses do
// nothing while the handle is held.
void TForm1::btnStopClick() {
  if (!stopMutexHandle_) stopMutexHandle_ = RaiseStopSignal();
}

void TForm1::btnExitClick() {
  btnStopClick();
  // Must be set before close(), which runs closeEvent within the call; otherwise closeEvent would
  // raise the close signal on top of the stop signal.
  exitRequested_ = true;
  close();
}

void TForm1::Exit1Click() { btnExitClick(); }

void TForm1::About1Click() {
  if (about_ != nullptr) about_->ShowModalOver(this);
}

void TForm1::Homepage1Click() { Shell().OpenDocument(QString::fromLatin1(settings::MakerHomePage)); }

void TForm1::imgFacebookLikeClick() {
  Shell().OpenDocument(QString::fromLatin1(settings::MakerFacebookPage));
}

void TForm1::imgTweetClick() { Shell().OpenDocument(QString::fromLatin1(settings::MakerTwitterPage)); }

void TForm1::closeEvent(QCloseEvent* event) {
  // The window's own close command (close box, Alt+F4) raises the close signal; Exit has
  // raised the stop signal instead.
  if (!exitRequested_ && !closeMutexHandle_) closeMutexHandle_ = RaiseCloseSignal();
  // Does not wait for a tick: the run ends here, so runEnded is emitted before the window has
  // closed.
  if (IsRunning()) FinishRun();
  event->accept();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // Enter that no push button took presses Search, the window's default button.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier) {
    // During a run Search is disabled, and the key is then taken without starting anything.
    if (btnSearch->isEnabled()) btnSearch->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TForm1::btnBrowseClick() {
  const std::optional<QString> chosen = Shell().BrowseForFolder(QString(), this);
  // Without an answer from the picker, the path already in the field stays.
  if (chosen) edPath->setText(WithoutOuterBlanks(*chosen));
}

void TForm1::btnFiltersClick() {
  if (filters_) filters_->ShowCentredOver(this);
}

void TForm1::btnClearListClick() {
  model_.Clear();
  btnExport->setEnabled(false);
}

void TForm1::btnExportClick() {
  // RemoveEntry does not touch the buttons, so the list can be empty here while Export List is
  // still enabled.
  if (model_.Count() == 0) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::unique_ptr<QFileDialog> dialog(NewLogFileDialog(this, local));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
  const QString path = WithLogSuffix(dialog->selectedFiles().first());
  // The path has been copied out, so the dialog can go before the file is written and before a
  // failure message appears. Although it has a parent, the unique_ptr frees it now and not with
  // the window.
  dialog.reset();
  if (!ExportListToFile(model_.Entries(), NativeBytes(path))) {
    Messages().Show(QString::fromLatin1(kExportFailedMessage), MessageIcon::Warning,
                    MessageButtons::Ok);
  }
}

void TForm1::OpenChangelog1Click() { OpenProgramFolderFile(QStringLiteral("Changelog.txt")); }

void TForm1::OpenEULA1Click() { OpenProgramFolderFile(QStringLiteral("EULA.txt")); }

}  // namespace tessaly::ui
