/*
 * Runs a timed splash animation. Iniciar resets the targets, centres the window and starts a 15 ms
 * timer; each tick calls step with the milliseconds since the current phase began. step moves
 * through fade-in, progress and fade-out, updating alpha, logoRect and barWidth, which paintEvent
 * draws. When fade-out ends, the splash hides itself and calls the show-main-form callback.
 */
#include "app/Splash.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace qhs::app {

namespace {
// Round as the original does: halves to the even neighbour.
int roundEven(double x)
{
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour: 127.5 becomes 128 and 2.5 becomes 2.
    return int(std::nearbyint(x));
}
}  // namespace

TFSplash::TFSplash(std::function<void()> showMainForm, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_showMainForm(std::move(showMainForm))
{
    setObjectName(QStringLiteral("FSplash"));
    setFixedSize(420, 300);
    m_timer.setInterval(15);
    connect(&m_timer, &QTimer::timeout, this, &TFSplash::onTimer);
}

void TFSplash::Iniciar()
{
    FLogoLargFinal = 250;
    FLogoAltFinal = 146;
    FLogoLeftFinal = 85;
    FLogoTopFinal = 40;
    FBarraLargFinal = 300;
    barWidth = 0;
    alpha = 0;
    setWindowOpacity(0.0);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move((g.width() - width()) / 2, (g.height() - height()) / 2);
    }
    FFase = TFaseSplash::spFadeIn;
    m_clock.start();
    FInicioFase = 0;
    show();
    m_timer.start();
}

void TFSplash::newPhase(TFaseSplash f)
{
    FFase = f;
    // Each phase's time is measured from its own start. When step is driven without Iniciar, the
    // clock is invalid and the start is taken as zero.
    FInicioFase = m_clock.isValid() ? m_clock.elapsed() : 0;
}

void TFSplash::onTimer()
{
    step(double(m_clock.elapsed() - FInicioFase));
}

void TFSplash::step(double e)
{
    switch (FFase) {
    case TFaseSplash::spFadeIn: {
        double p = e / 600.0;
        if (p >= 1) {
            newPhase(TFaseSplash::spProgresso);
            p = 1;
        }
        // Worked case at e = 300: p = 0.5, alpha = 128, s = 0.9, w = 225, h = round(131.4) = 131.
        // logoRect becomes (97, 47, 225, 131), staying centred on the final 250×146 box.
        alpha = roundEven(p * 255);
        const double s = 0.8 + 0.2 * p;
        const int w = roundEven(FLogoLargFinal * s);
        const int h = roundEven(FLogoAltFinal * s);
        logoRect = QRect(FLogoLeftFinal + (FLogoLargFinal - w) / 2, FLogoTopFinal + (FLogoAltFinal - h) / 2, w, h);
        break;
    }
    case TFaseSplash::spProgresso: {
        double p = e / 900.0;
        if (p >= 1) {
            newPhase(TFaseSplash::spFadeOut);
            p = 1;
        }
        // At e = 450, p = 0.5 and the bar is 150 of its 300 pixels.
        barWidth = roundEven(FBarraLargFinal * p);
        break;
    }
    case TFaseSplash::spFadeOut: {
        double p = e / 500.0;
        if (p >= 1) {
            FFase = TFaseSplash::spConcluido;
            p = 1;
        }
        alpha = roundEven((1 - p) * 255);
        // The timer is stopped before the callback, so no further tick runs. The callback is
        // called only on the tick that ends the fade-out.
        if (FFase == TFaseSplash::spConcluido) {
            m_timer.stop();
            hide();
            if (m_showMainForm)
                m_showMainForm();
        }
        break;
    }
    case TFaseSplash::spConcluido:
        break;
    }
    setWindowOpacity(alpha / 255.0);
    update();
}

void TFSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(28, 32, 38));
    // Logo: the program's initials in a rounded frame, scaled with logoRect.
    p.setPen(QPen(QColor(0, 180, 220), 3));
    p.drawRoundedRect(logoRect.adjusted(10, 10, -10, -10), 12, 12);
    QFont f(QStringLiteral("DejaVu Sans"));
    // The text is one third of the logo's height, never below 8 pixels; that is 48 at full size.
    f.setPixelSize(std::max(8, logoRect.height() / 3));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(logoRect, Qt::AlignCenter, QStringLiteral("QHS"));
    // The 300-pixel track at x = 60 matches FBarraLargFinal and centres the bar in the 420-pixel
    // window. The filled part, barWidth wide, is drawn over it.
    p.fillRect(QRect(60, 206, 300, 8), QColor(60, 64, 70));
    p.fillRect(QRect(60, 206, barWidth, 8), QColor(0, 180, 220));
    QFont t(QStringLiteral("Segoe UI"));
    t.setPixelSize(13);
    p.setFont(t);
    p.drawText(QRect(0, 226, width(), 20), Qt::AlignHCenter, QStringLiteral("Carregando..."));
}

}  // namespace qhs::app
