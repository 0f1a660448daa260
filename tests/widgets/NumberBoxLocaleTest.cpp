// Number boxes in the user's locale (Russian, US English and C): a grouped number the box shows can
// be typed back and reads as the same number; the locale's decimal separator or a dot is taken; a
// whole-number box takes the group separator but no fraction.

#include "app/BoundEditors.h"
#include "platform/Table.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace kelvara;

TEST(NumberBoxLocale, GroupedNumbersTypedBackAndEitherDecimalSeparator)
{
    const struct {
        QLocale locale;
        QString shown;       // 1234.5 as the grouped box shows it
        QStringList typed;   // texts that read as 1234.5
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia),
         QStringLiteral("1\u00A0234,5"),
         {QStringLiteral("1234,5"), QStringLiteral("1234.5"), QStringLiteral("1 234,5")}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         QStringLiteral("1,234.5"),
         {QStringLiteral("1234.5"), QStringLiteral("1,234.5"), QStringLiteral("1234,5")}},
        // the C locale is the machines' form: not grouped
        {QLocale::c(), QStringLiteral("1234.5"), {QStringLiteral("1234,5")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        Table t;
        t.setFields({FieldDef::floating(QStringLiteral("R_AREA")), FieldDef::integer(QStringLiteral("R_FLOW"))});
        t.append();
        t.setValue(QStringLiteral("R_AREA"), 1234.5);
        t.setValue(QStringLiteral("R_FLOW"), 1234);
        t.post();

        BoundLineEdit area(t, QStringLiteral("R_AREA"), BoundLineEdit::Kind::Number);
        area.setLocale(c.locale);
        area.setNumberRange(0, 5000, true);
        area.setGrouping(true);
        EXPECT_EQ(area.text(), c.shown);
        for (const QString &text : QStringList{c.shown} + c.typed) {
            QString s = text;
            int pos = 0;
            EXPECT_EQ(area.validator()->validate(s, pos), QValidator::Acceptable) << text.toStdString();
            area.setText(text);
            ASSERT_TRUE(area.number().has_value()) << text.toStdString();
            EXPECT_EQ(*area.number(), 1234.5) << text.toStdString();
        }
        // typed key by key, each keystroke kept
        area.selectAll();
        QTest::keyClicks(&area, c.shown);
        EXPECT_EQ(area.text(), c.shown);
        EXPECT_EQ(area.number().value_or(0), 1234.5);

        BoundLineEdit flow(t, QStringLiteral("R_FLOW"), BoundLineEdit::Kind::Number);
        flow.setLocale(c.locale);
        flow.setNumberRange(0, 9999999, false);
        flow.setGrouping(true);
        QString grouped = flow.text();
        int pos = 0;
        EXPECT_EQ(flow.validator()->validate(grouped, pos), QValidator::Acceptable) << grouped.toStdString();
        QString fraction = QStringLiteral("12.5");
        EXPECT_EQ(flow.validator()->validate(fraction, pos), QValidator::Invalid);
    }
}
