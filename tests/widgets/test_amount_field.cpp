// The kit's amount field: it keeps what was typed, and either reads it as an amount or says
// under itself why it does not.
#include "shell/ui/MoneyEdit.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using zud::Money;
using zud::ui::MoneyEdit;

TEST(AmountField, KeepsWhatWasTypedAndSaysUnderItselfWhyItGivesNoAmount) {
    QWidget window;
    auto *lay = new QVBoxLayout(&window);
    auto *field = new MoneyEdit(&window);
    auto *next = new QLineEdit(&window);
    lay->addWidget(field);
    lay->addWidget(next);
    lay->addStretch();
    window.resize(700, 200); // wide enough for every message under the field
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        const char *typed;
        std::optional<qint64> cents;
        QString message; // shown under the field once it is left
    };
    const Case cases[] = {
        {"12 345,67", 1234567, {}},
        {"12.345,67", 1234567, {}},
        {"12345,67", 1234567, {}},
        {"12345.67", 1234567, {}},
        {"", std::nullopt, {}},
        {"-12,50", std::nullopt, "Le montant ne peut pas être négatif"},
        {"1e12", std::nullopt, "Montant illisible : tapez par exemple 1 234,56"},
        {"12.345", std::nullopt, "Montant ambigu : tapez 1 500 pour des milliers, 1,50 pour des décimales"},
        {"12,345", std::nullopt, "Deux chiffres au plus après la virgule"},
        {"100 000 000", std::nullopt, "Le montant ne peut pas dépasser 99 999 999,99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        field->clear();
        field->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed)); // no key dropped
        EXPECT_EQ(field->value() ? std::optional<qint64>(field->value()->cents()) : std::nullopt, c.cents);
        EXPECT_EQ(field->refusal(), c.message);
        EXPECT_TRUE(field->shownMessage().isEmpty()) << "nothing is said while typing";
        next->setFocus();
        EXPECT_EQ(field->shownMessage(), c.message);
        const QLabel *label = window.findChild<QLabel *>(QStringLiteral("FieldMessage"));
        if (!c.message.isEmpty()) {
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text(), c.message);
            EXPECT_GE(label->y(), field->geometry().bottom());
            EXPECT_EQ(label->x(), field->x());
            EXPECT_EQ(field->accessibleDescription(), c.message);
        }
        // The dialogs' check agrees, and takes the focus back to a refused field.
        EXPECT_EQ(field->check(), c.message.isEmpty());
        EXPECT_EQ(field->hasFocus(), !c.message.isEmpty());
    }

    // The message goes as soon as the text reads; Enter on a refused text brings it back.
    field->setText(QStringLiteral("-5"));
    EXPECT_FALSE(field->check());
    field->setText(QStringLiteral("5"));
    EXPECT_TRUE(field->shownMessage().isEmpty());
    field->setText(QStringLiteral("5,5,5"));
    EXPECT_TRUE(field->shownMessage().isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->shownMessage(), QStringLiteral("Montant illisible : tapez par exemple 1 234,56"));
    EXPECT_FALSE(field->hasAcceptableInput());

    // A field that may hold a negative amount (an initial balance) reads the sign.
    field->setSign(Money::Sign::Any);
    field->setText(QStringLiteral("-12,50"));
    EXPECT_EQ(field->value(), Money::fromCents(-1250));
    EXPECT_TRUE(field->check());
}
