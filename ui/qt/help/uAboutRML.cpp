#include "ui/qt/help/uAboutRML.h"

#include <QDateTime>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <exception>

#include "desktop/HelpText.h"
#include "platform/UserInfo.h"
#include "text/Paths.h"
#include "ui/qt/common/CodePageText.h"
#include "ui/qt/common/Fonts.h"
#include "ui/qt/common/GuardedApplication.h"
#include "ui/qt/common/MessageBoxes.h"
#include "verinfo/uAppVerInfo.h"

namespace zrml::ui {

TfrmAbout* frmAbout = nullptr;

namespace {

QString fromU16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// A delta-wing jet climbing through a night sky, seen from above.
QPixmap jetPicture()
{
    QPixmap pixmap(149, 193);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 193);
    sky.setColorAt(0, QColor(8, 16, 48));
    sky.setColorAt(1, QColor(40, 70, 120));
    p.fillRect(pixmap.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 225, 255));
    const QPoint stars[] = {{14, 20},  {120, 14}, {132, 60},  {20, 92},
                            {100, 40}, {30, 150}, {128, 170}, {60, 12}};
    for (const QPoint& s : stars)
        p.drawEllipse(s, 1, 1);

    QPainterPath jet;
    jet.moveTo(74.5, 18); // nose
    jet.cubicTo(80, 34, 81, 56, 81, 76);
    jet.lineTo(132, 128); // right wing tip
    jet.lineTo(132, 138);
    jet.lineTo(82, 126);
    jet.lineTo(83, 150);
    jet.lineTo(104, 168); // right tail plane
    jet.lineTo(104, 175);
    jet.lineTo(80, 168);
    jet.lineTo(74.5, 178); // exhaust
    jet.lineTo(69, 168);
    jet.lineTo(45, 175);
    jet.lineTo(45, 168); // left tail plane
    jet.lineTo(66, 150);
    jet.lineTo(67, 126);
    jet.lineTo(17, 138);
    jet.lineTo(17, 128); // left wing tip
    jet.lineTo(68, 76);
    jet.cubicTo(68, 56, 69, 34, 74.5, 18);
    p.setBrush(QColor(150, 160, 175));
    p.setPen(QPen(QColor(230, 235, 245), 1.2));
    p.drawPath(jet);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 150, 220));
    p.drawEllipse(QRectF(71, 40, 7, 22)); // canopy
    QLinearGradient flame(0, 176, 0, 192);
    flame.setColorAt(0, QColor(255, 220, 120));
    flame.setColorAt(1, QColor(255, 90, 20, 0));
    p.setBrush(flame);
    p.drawPolygon(QPolygonF({QPointF(70, 176), QPointF(79, 176), QPointF(74.5, 192)}));
    return pixmap;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setFont(classicWindowFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

// The user's long time format without a time-zone part, which the time of a
// file does not have.
QString longTimeFormat()
{
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}

} // namespace

QString versionInfoDisplayText(const std::string& message)
{
    return tableText(desktop::messageRows(message));
}

QString dateTimeText(const platform::LocalDateTime& t)
{
    const QLocale locale = QLocale::system();
    QString text = locale.toString(QDate(t.year, t.month, t.day), QLocale::ShortFormat);
    const QTime time(t.hour, t.minute, t.second);
    if (time != QTime(0, 0))
        text += u' ' + locale.toString(time, longTimeFormat());
    return text;
}

TfrmAbout::TfrmAbout(const QString& exeFileName, QWidget* parent) : QDialog(parent), FExeFileName(exeFileName)
{
    createControls();
    // An error here is shown as any error of window creation is, and start-up goes on.
    try {
        FormCreate();
    } catch (const std::exception& e) {
        GuardedApplication::showException(fromCodePage(e.what()));
    }
}

void TfrmAbout::createControls()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(489, 338);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 473, 262);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette panel = Panel1->palette();
    panel.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    Panel1->setPalette(panel);
    Panel1->setAutoFillBackground(true);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(406, 303, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TfrmAbout::Button1Click);

    const int col = 172, value = 240, width = 290;
    lblProductname = makeLabel(Panel1, "lblProductname", "lblProductname", QRect(col, 14, width, 16));
    lblVersion = makeLabel(Panel1, "lblVersion", "lblVersion", QRect(value, 60, width - 68, 14));
    lblFilename = makeLabel(Panel1, "lblFilename", "lblFilename", QRect(value, 42, width - 68, 14));
    lblDescription = makeLabel(Panel1, "lblDescription", "lblDescription", QRect(col, 124, width, 44));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDate = makeLabel(Panel1, "lblDate", "lblDate", QRect(value, 78, width - 68, 14));
    lblCopyright = makeLabel(this, "lblCopyright", "lblCopyright", QRect(8, 278, 473, 16));
    lblCopyright->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1 = makeLabel(Panel1, "Label1", "Executable:", QRect(col, 42, 66, 14));
    Label2 = makeLabel(Panel1, "Label2", "Version:", QRect(col, 60, 66, 14));
    Label3 = makeLabel(Panel1, "Label3", "Date/Time:", QRect(col, 78, 66, 14));
    Label4 = makeLabel(Panel1, "Label4", "Author:", QRect(col, 96, 66, 14));
    lblAuthor = makeLabel(Panel1, "lblAuthor", "lblAuthor", QRect(value, 96, width - 68, 14));
    lblComment = makeLabel(Panel1, "lblComment", "lblComment", QRect(col, 176, width, 44));
    lblComment->setWordWrap(true);
    lblComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Img_Quend = new QLabel(Panel1);
    Img_Quend->setObjectName(QStringLiteral("Img_Quend"));
    Img_Quend->setGeometry(12, 34, 149, 193);
    Img_Quend->setAlignment(Qt::AlignCenter);
    Img_Quend->setPixmap(jetPicture());
}

void TfrmAbout::FormCreate()
{
    setWindowTitle(QStringLiteral("About ") + applicationTitle());
    const TAppVerInfo info(FExeFileName.toStdU16String());
    const std::u16string translation = info.GetTranslation();
    lblProductname->setText(fromU16(info.GetProductName(translation)));
    lblFilename->setText(fromCodePage(GetExeFileName()));
    lblDate->setText(ExeDateText());
    lblVersion->setText(fromU16(info.GetFileVersion(translation)));
    lblDescription->setText(fromU16(info.GetFileDescription(translation)));
    lblComment->setText(fromU16(info.GetComments(translation)));
    lblCopyright->setText(fromU16(info.GetLegalCopyright(translation)));
    lblAuthor->setText(fromU16(info.GetAuthor(translation)));
}

void TfrmAbout::Button1Click()
{
    close();
}

void TfrmAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QDialog::showEvent(event);
}

std::string TfrmAbout::GetExeFileName() const
{
    return ExtractFileName(toCodePage(FExeFileName));
}

QString TfrmAbout::ExeDateText() const
{
    const auto age = platform::fileAgeDos(toCodePage(FExeFileName));
    return age ? dateTimeText(*age) : QString();
}

std::string TfrmAbout::upperExeFileName() const
{
    return toCodePage(QLocale::system().toUpper(fromCodePage(GetExeFileName())));
}

std::string TfrmAbout::exeDateText() const
{
    return toCodePage(ExeDateText());
}

std::string TfrmAbout::labelText(desktop::AboutLabel label) const
{
    const QLabel* labels[] = {lblProductname, lblDescription, lblVersion,
                              lblCopyright,   lblComment,     lblAuthor};
    return toCodePage(labels[int(label)]->text());
}

std::string TfrmAbout::programInfoMessage() const
{
    return desktop::programInfoMessage(*this);
}

std::string TfrmAbout::versionInfoMessage() const
{
    return desktop::versionInfoMessage(*this);
}

void TfrmAbout::ShowProgramInfo()
{
    MessageBoxes::showMessage(this, fromCodePage(programInfoMessage()));
}

void TfrmAbout::ShowVersionInfo()
{
    MessageBoxes::showMessage(this, versionInfoDisplayText(versionInfoMessage()));
}

} // namespace zrml::ui
