/*
 * Exercises the free field-check helpers from FieldChecks.h through Qt Test's data-driven slots.
 * Each `_data` slot builds a table of rows, and its partner slot fetches the columns and compares
 * the helper's result. The rows pin day-first date reading with a sliding two-digit-year window,
 * integer and number-text parsing, character filtering, the CPF, CNPJ and PIS check digits, list
 * matching and ASCII-only case mapping. Where a helper has both an optional-returning reader and a
 * boolean `Is` form, the test checks that the two agree. A fixed date and an office CNS, shared by
 * several slots, keep results independent of the clock and of any office.
 */
#include "validation/FieldChecks.h"

#include <QTest>

using namespace tramora;

namespace {

// Fixed so that the two-digit-year window is 1975 to 2074.
const QDate today(2025, 6, 15);

// Office CNS passed as the third argument of ValidaCnpjCnpfPis so that the real check-digit rules
// decide. testCnsAcceptsEverything shows that another exact text turns those checks off.
const QString realCns = QStringLiteral("123456");

} // namespace

// Qt Test runs each private slot in declaration order. A slot ending in `_data` fills the table
// that its partner of the same name reads row by row.
class TestFieldChecks final : public QObject
{
    Q_OBJECT

private slots:
    void readsDayFirstDates_data();
    void readsDayFirstDates();
    void composesDayFirstTextFromOluDate_data();
    void composesDayFirstTextFromOluDate();
    void readsIntegers_data();
    void readsIntegers();
    void readsNumberTexts_data();
    void readsNumberTexts();
    void filtersCharacters_data();
    void filtersCharacters();
    void neverKeepsCharactersAbove255();
    void checksTaxpayerAndSocialNumbers_data();
    void checksTaxpayerAndSocialNumbers();
    void testCnsAcceptsEverything();
    void choosesCpfOrCnpj_data();
    void choosesCpfOrCnpj();
    void listTest_data();
    void listTest();
    void normalisesOnlyAsciiLetters_data();
    void normalisesOnlyAsciiLetters();
};

// An invalid expected QDate stands for refusal. Two-digit years fall in a window of the hundred
// years that begins fifty years before the given today. With 2025 this is 1975 to 2074, so 75
// reads as 1975, 74 as 2074 and 5 as 2005.
void TestFieldChecks::readsDayFirstDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("expected"); // invalid: not a date

    const QDate none;
    QTest::newRow("plain") << QStringLiteral("15/06/2024") << today << QDate(2024, 6, 15);
    QTest::newRow("single digits") << QStringLiteral("5/2/2023") << today << QDate(2023, 2, 5);
    QTest::newRow("blanks around every part")
        << QStringLiteral("  5 / 2 /  2023  ") << today << QDate(2023, 2, 5);
    QTest::newRow("a year ahead is still a date")
        << QStringLiteral("15/06/2026") << today << QDate(2026, 6, 15);
    QTest::newRow("29 Feb of a leap year")
        << QStringLiteral("29/02/2024") << today << QDate(2024, 2, 29);
    // 2023 is not divisible by 4. 1900 is divisible by 100 but not by 400, so it is common. 2000
    // is divisible by 400, so it is leap.
    QTest::newRow("29 Feb of a common year") << QStringLiteral("29/02/2023") << today << none;
    QTest::newRow("29 Feb 1900, century") << QStringLiteral("29/02/1900") << today << none;
    QTest::newRow("29 Feb 2000, fourth century")
        << QStringLiteral("29/02/2000") << today << QDate(2000, 2, 29);
    QTest::newRow("31 April") << QStringLiteral("31/04/2024") << today << none;
    QTest::newRow("day 0") << QStringLiteral("0/01/2024") << today << none;
    QTest::newRow("month 13") << QStringLiteral("01/13/2024") << today << none;

    // A year written with three or four digits is taken as written, so 0020 and 020 are year 20,
    // not 2020. Only one or two digits go through the window.
    QTest::newRow("four-digit year as written")
        << QStringLiteral("01/01/0020") << today << QDate(20, 1, 1);
    QTest::newRow("three-digit year as written")
        << QStringLiteral("01/01/020") << today << QDate(20, 1, 1);
    QTest::newRow("first year of the window")
        << QStringLiteral("01/01/75") << today << QDate(1975, 1, 1);
    // Read as 1974, the year would lie before the window's first year, 1975, so it moves a century
    // ahead.
    QTest::newRow("year before the window wraps ahead")
        << QStringLiteral("01/01/74") << today << QDate(2074, 1, 1);
    QTest::newRow("one-digit year") << QStringLiteral("01/01/5") << today << QDate(2005, 1, 1);
    QTest::newRow("00 as 2000 is leap")
        << QStringLiteral("29/02/00") << today << QDate(2000, 2, 29);
    // With today set to 2060-01-01, the window is 2010 to 2109, so 00 reads as 2100. That year is
    // divisible by 100 and not by 400, so 29 February does not exist.
    QTest::newRow("00 as 2100 is not leap")
        << QStringLiteral("29/02/00") << QDate(2060, 1, 1) << none;
    QTest::newRow("year 1") << QStringLiteral("01/01/0001") << today << QDate(1, 1, 1);
    QTest::newRow("year 9999") << QStringLiteral("31/12/9999") << today << QDate(9999, 12, 31);
    // QDate has no year 0, so 0000 cannot become a date. Years 1 and 9999 are the limits the
    // reader still accepts.
    QTest::newRow("year 0") << QStringLiteral("01/01/0000") << today << none;

    QTest::newRow("empty") << QString() << today << none;
    QTest::newRow("blanks only") << QStringLiteral("   ") << today << none;
    QTest::newRow("no year") << QStringLiteral("15/06") << today << none;
    QTest::newRow("empty year") << QStringLiteral("15/06/") << today << none;
    QTest::newRow("empty day") << QStringLiteral("/06/2024") << today << none;
    QTest::newRow("hyphens") << QStringLiteral("15-06-2024") << today << none;
    QTest::newRow("letter after the year") << QStringLiteral("15/06/2024x") << today << none;
    QTest::newRow("time of day after the year")
        << QStringLiteral("15/06/2024 10:00") << today << none;
    // Leading zeros do not stretch the limits: a day takes at most two digits and a year at most
    // four.
    QTest::newRow("three-digit day") << QStringLiteral("015/06/2024") << today << none;
    QTest::newRow("five-digit year") << QStringLiteral("15/06/02024") << today << none;
    QTest::newRow("signed day") << QStringLiteral("+5/02/2023") << today << none;
    // Only the space character counts as a blank around the parts.
    QTest::newRow("tab is not a blank") << QStringLiteral("\t5/02/2023") << today << none;
}

// Inside this slot, QFETCH declares a local `today` that hides the file's constant. Each row's own
// date, including 2060 in one row, is what reaches the reader.
void TestFieldChecks::readsDayFirstDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, today);
    QFETCH(QDate, expected);

    const std::optional<QDate> read = readDayFirstDate(text, today);
    // value_or maps a refusal to an invalid QDate, so one comparison covers both accepted and
    // refused rows.
    QCOMPARE(read.value_or(QDate()), expected);
    // IsDateOLU must agree with readDayFirstDate on every row.
    QCOMPARE(IsDateOLU(text, today), expected.isValid());
}

// The rows show dayFirstText taking characters by fixed position from a year-month-day text: the
// year from positions 0 to 3, the month from 5 to 6 and the day from 8 to 9, joined as
// day/month/year. For "2023-2-5", the month slice is "2-" and the day slice is empty, which gives
// "/2-/2023". Empty input gives "//".
void TestFieldChecks::composesDayFirstTextFromOluDate_data()
{
    QTest::addColumn<QString>("oluDate");
    QTest::addColumn<QString>("dayFirst");
    QTest::addColumn<bool>("isDate");

    QTest::newRow("plain") << QStringLiteral("2024-02-29") << QStringLiteral("29/02/2024") << true;
    // Composing never checks the calendar. The refusal of 30 February comes only from IsDateOLU.
    QTest::newRow("day 30 in February")
        << QStringLiteral("2023-02-30") << QStringLiteral("30/02/2023") << false;
    QTest::newRow("separators and time are ignored")
        << QStringLiteral("2024x02y29T10:15:00") << QStringLiteral("29/02/2024") << true;
    QTest::newRow("no leading zeros")
        << QStringLiteral("2023-2-5") << QStringLiteral("/2-/2023") << false;
    QTest::newRow("year only") << QStringLiteral("2024") << QStringLiteral("//2024") << false;
    QTest::newRow("empty") << QString() << QStringLiteral("//") << false;
}

void TestFieldChecks::composesDayFirstTextFromOluDate()
{
    QFETCH(QString, oluDate);
    QFETCH(QString, dayFirst);
    QFETCH(bool, isDate);

    QCOMPARE(dayFirstText(oluDate), dayFirst);
    // The composed text is judged against the file's fixed today, because this slot declares no
    // `today` column.
    QCOMPARE(IsDateOLU(dayFirstText(oluDate), today), isDate);
}

// Accepted forms are an optional sign, leading blanks, decimal digits, or hexadecimal after a
// lower-case `$`, `x` or `0x` prefix. Every result must fit in qint32.
void TestFieldChecks::readsIntegers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("value");

    QTest::newRow("negative") << QStringLiteral("-5") << true << -5;
    QTest::newRow("plus sign") << QStringLiteral("+7") << true << 7;
    QTest::newRow("leading blanks") << QStringLiteral("  42") << true << 42;
    QTest::newRow("leading zeros") << QStringLiteral("0009") << true << 9;
    QTest::newRow("largest") << QStringLiteral("2147483647") << true << 2147483647;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, so the plain
    // negative literal would not have type int.
    QTest::newRow("smallest") << QStringLiteral("-2147483648") << true << int(-2147483647 - 1);
    QTest::newRow("dollar hex") << QStringLiteral("$1F") << true << 31;
    QTest::newRow("x hex") << QStringLiteral("x1f") << true << 31;
    QTest::newRow("0x hex") << QStringLiteral("0x10") << true << 16;
    // The sign comes before the prefix and applies to hexadecimal values as well.
    QTest::newRow("signed hex") << QStringLiteral("-$10") << true << -16;
    QTest::newRow("largest hex") << QStringLiteral("$7FFFFFFF") << true << 2147483647;
    QTest::newRow("smallest hex") << QStringLiteral("-$80000000") << true << int(-2147483647 - 1);

    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("blanks only") << QStringLiteral("   ") << false << 0;
    QTest::newRow("sign only") << QStringLiteral("-") << false << 0;
    QTest::newRow("letter after digits") << QStringLiteral("12a") << false << 0;
    // Blanks are skipped only before the number. Any character after the last digit refuses the
    // text.
    QTest::newRow("trailing blank") << QStringLiteral("12 ") << false << 0;
    QTest::newRow("blank after sign") << QStringLiteral("- 5") << false << 0;
    QTest::newRow("decimal point") << QStringLiteral("1.0") << false << 0;
    // The range check is exact on both ends of qint32. Even text beyond 64 bits is refused rather
    // than wrapped.
    QTest::newRow("one past largest") << QStringLiteral("2147483648") << false << 0;
    QTest::newRow("one past smallest") << QStringLiteral("-2147483649") << false << 0;
    QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999999") << false << 0;
    QTest::newRow("hex past largest") << QStringLiteral("$80000000") << false << 0;
    // Hexadecimal is read as a positive magnitude, so $FFFFFFFF is 4294967295. That is out of
    // range and does not become -1 through two's complement.
    QTest::newRow("hex all ones is not -1") << QStringLiteral("$FFFFFFFF") << false << 0;
    QTest::newRow("prefix without digits") << QStringLiteral("$") << false << 0;
    QTest::newRow("0x without digits") << QStringLiteral("0x") << false << 0;
    QTest::newRow("hex digit without prefix") << QStringLiteral("1F") << false << 0;
    // Only the lower-case prefixes count. An upper-case X or 0X leaves text that is neither
    // decimal nor hexadecimal.
    QTest::newRow("upper-case X is no prefix") << QStringLiteral("X1") << false << 0;
    QTest::newRow("upper-case 0X is no prefix") << QStringLiteral("0X10") << false << 0;
    // The shape a seal's number part takes after upper-casing turns a lower-case x into X. The
    // general act rules rely on this refusal.
    QTest::newRow("upper-cased seal digits") << QStringLiteral("X1234") << false << 0;
    // U+0663 is a Unicode decimal digit outside 0 to 9, and it is refused.
    QTest::newRow("non-ASCII digit") << QStringLiteral("1\u0663") << false << 0;
}

void TestFieldChecks::readsIntegers()
{
    QFETCH(QString, text);
    QFETCH(bool, converts);
    QFETCH(int, value);

    // readInteger returns no value on refusal. `*read` is compared only on rows that convert, so
    // the 0 in refused rows is never checked.
    const std::optional<qint32> read = readInteger(text);
    QCOMPARE(read.has_value(), converts);
    if (converts)
        QCOMPARE(*read, value);
    QCOMPARE(IsInteger(text), converts);
}

// The rows accept an optional sign, digits with at most one decimal separator, and an optional
// exponent. That exponent is e or E, an optional sign and whole digits. No blanks are allowed
// anywhere.
void TestFieldChecks::readsNumberTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("isNumber");

    const QChar comma(u',');
    const QChar point(u'.');
    // Only the shape is checked, so 21 digits pass with no range limit.
    QTest::newRow("digits") << QStringLiteral("123456789012345678901") << comma << true;
    QTest::newRow("locale separator") << QStringLiteral("-1,5") << comma << true;
    // A point is always accepted, besides the separator passed in.
    QTest::newRow("point besides the locale's") << QStringLiteral("+1.5") << comma << true;
    QTest::newRow("leading separator") << QStringLiteral(".5") << comma << true;
    QTest::newRow("trailing separator") << QStringLiteral("5,") << comma << true;
    QTest::newRow("exponent") << QStringLiteral("1E5") << comma << true;
    QTest::newRow("signed exponent") << QStringLiteral("2,5e-10") << comma << true;

    QTest::newRow("empty") << QString() << comma << false;
    QTest::newRow("blanks only") << QStringLiteral("   ") << comma << false;
    // The reverse does not hold: with a point as the separator, a comma is refused.
    QTest::newRow("comma is not the point locale's") << QStringLiteral("1,5") << point << false;
    // At most one separator in total, even when the two kinds are mixed.
    QTest::newRow("two separators") << QStringLiteral("1.5,5") << comma << false;
    QTest::newRow("separator only") << QStringLiteral(",") << comma << false;
    QTest::newRow("sign only") << QStringLiteral("-") << comma << false;
    QTest::newRow("exponent without digits") << QStringLiteral("1e") << comma << false;
    QTest::newRow("exponent without mantissa") << QStringLiteral("e5") << comma << false;
    QTest::newRow("fraction in exponent") << QStringLiteral("1e5.5") << comma << false;
    QTest::newRow("letter") << QStringLiteral("12A34") << comma << false;
    QTest::newRow("inner blank") << QStringLiteral("12 34") << comma << false;
    QTest::newRow("trailing blank") << QStringLiteral("42 ") << comma << false;
    // Unlike readInteger, leading blanks are refused.
    QTest::newRow("leading blank") << QStringLiteral(" 42") << comma << false;
    QTest::newRow("hyphen") << QStringLiteral("2024-001") << comma << false;
    QTest::newRow("hex") << QStringLiteral("0x10") << comma << false;
}

void TestFieldChecks::readsNumberTexts()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(bool, isNumber);

    QCOMPARE(IsNumberText(text, separator), isNumber);
}

// FilterChars keeps, in order, the characters whose code is a member of the given set and drops
// the rest.
void TestFieldChecks::filtersCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits");

    QTest::newRow("formatted CPF")
        << QStringLiteral("123.456.789-09") << QStringLiteral("12345678909");
    QTest::newRow("no digits") << QStringLiteral("abc-./ ") << QString();
    // U+0130 and U+0131 end in the bytes of "0" and "1".
    QTest::newRow("wide characters are not narrowed")
        << QStringLiteral("9\u0130\u01318") << QStringLiteral("98");
}

void TestFieldChecks::filtersCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, digits);

    QCOMPARE(FilterChars(text, decimalDigits()), digits);
}

// Even with every member of the CharSet set, characters above U+00FF are dropped. é (U+00E9) and ÿ
// (U+00FF) stay, while € (U+20AC) and U+0100 go, so no code is cut down to its low byte.
void TestFieldChecks::neverKeepsCharactersAbove255()
{
    CharSet everything;
    everything.set();
    QCOMPARE(FilterChars(QStringLiteral("aé\u20ACÿ\u0100"), everything), QStringLiteral("aéÿ"));
}

// The rows use kind 0 for CPF, 1 for CNPJ and 2 for PIS. Any other kind, negative ones included,
// makes the check fail.
void TestFieldChecks::checksTaxpayerAndSocialNumbers_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("valid");

    // The nine leading digits 123456789 are weighted 10 down to 2, which sums to 210. 210 mod 11
    // is 1, and r = 11 - 1 = 10 is written as check digit 0, which matches the tenth digit.
    QTest::newRow("CPF valid, first digit from r = 10")
        << QStringLiteral("12345678909") << 0 << true;
    // For 100000006, the sum is 1*10 + 6*2 = 22. 22 mod 11 is 0, so r = 11, which is also written
    // as 0.
    QTest::newRow("CPF valid, first digit from r = 11")
        << QStringLiteral("10000000604") << 0 << true;
    QTest::newRow("CPF wrong second digit") << QStringLiteral("12345678908") << 0 << false;
    QTest::newRow("CPF wrong first digit") << QStringLiteral("12345678919") << 0 << false;
    // Runs of one digit carry consistent check digits, so only the list refuses them.
    QTest::newRow("CPF of ones") << QStringLiteral("11111111111") << 0 << false;
    // An all-equal run passes the arithmetic, so only a separate list of repeated numbers refuses
    // it.
    QTest::newRow("CPF of zeros") << QStringLiteral("00000000000") << 0 << false;
    QTest::newRow("CPF of 12 digits") << QStringLiteral("123456789090") << 0 << false;
    // Punctuation is not stripped, so callers must filter the digits out before checking.
    QTest::newRow("CPF formatted") << QStringLiteral("123.456.789-09") << 0 << false;
    QTest::newRow("CPF empty") << QString() << 0 << false;

    // The first check digit weights 112223330000 with 5,4,3,2,9,8,7,6,5,4,3,2, which sums to 100.
    // 100 mod 11 is 1, and a remainder below 2 gives digit 0.
    QTest::newRow("CNPJ valid") << QStringLiteral("11222333000181") << 1 << true;
    // The second check digit weights 1122233300000 with 6,5,4,3,2,9,8,7,6,5,4,3,2, which sums to
    // 101. 101 mod 11 is 2, and 11 - 2 = 9 matches the last digit.
    QTest::newRow("CNPJ valid, first digit from r = 1")
        << QStringLiteral("11222333000009") << 1 << true;
    QTest::newRow("CNPJ wrong second digit") << QStringLiteral("11222333000182") << 1 << false;
    QTest::newRow("CNPJ wrong first digit") << QStringLiteral("11222333000191") << 1 << false;
    QTest::newRow("CNPJ of zeros") << QStringLiteral("00000000000000") << 1 << false;
    QTest::newRow("CNPJ of ones") << QStringLiteral("11111111111111") << 1 << false;
    QTest::newRow("CNPJ of 13 digits") << QStringLiteral("1122233300018") << 1 << false;
    // An 11-digit text has the wrong length for a CNPJ, even if it is a valid CPF.
    QTest::newRow("CPF is not a CNPJ") << QStringLiteral("12345678909") << 1 << false;

    // Unlike CPF and CNPJ, a PIS of zeros is accepted. The sum is 0, and 11 - 0 = 11 becomes check
    // digit 0.
    QTest::newRow("PIS of zeros") << QStringLiteral("00000000000") << 2 << true;
    // The weights 3,2,9,8,7,6,5,4,3,2 apply to the first ten digits. Only the leading 1 counts:
    // 1*3 = 3, and 11 - 3 = 8 is the check digit.
    QTest::newRow("PIS valid") << QStringLiteral("10000000008") << 2 << true;
    QTest::newRow("PIS wrong digit") << QStringLiteral("10000000007") << 2 << false;
    // For 1234567890, the weighted sum is 231, which is 0 mod 11, so the check digit is 0. That
    // equals the absent eleventh digit, counted as 0.
    QTest::newRow("PIS missing digits count as 0") << QStringLiteral("1234567890") << 2 << true;
    QTest::newRow("PIS short, check digit not 0") << QStringLiteral("1") << 2 << false;
    QTest::newRow("PIS letter as check digit counts as 0")
        << QStringLiteral("1234567890A") << 2 << true;
    // Only the first eleven characters are read, so digits after them change nothing.
    QTest::newRow("PIS ignores what follows") << QStringLiteral("10000000008999") << 2 << true;
    // Blank-only and empty text fail even though missing digits otherwise count as 0.
    QTest::newRow("PIS of blanks") << QStringLiteral("   ") << 2 << false;
    QTest::newRow("PIS empty") << QString() << 2 << false;

    QTest::newRow("unknown kind") << QStringLiteral("12345678909") << 3 << false;
    QTest::newRow("negative kind") << QStringLiteral("00000000000") << -1 << false;
}

void TestFieldChecks::checksTaxpayerAndSocialNumbers()
{
    QFETCH(QString, numero);
    QFETCH(int, tipo);
    QFETCH(bool, valid);

    // Every row runs against the real office CNS, so the office test text never masks a result.
    QCOMPARE(ValidaCnpjCnpfPis(numero, tipo, realCns), valid);
}

// With the test office's exact text as the CNS, every kind passes, even 9, whatever the number. A
// leading blank or an extra zero is enough to bring the real checks back.
void TestFieldChecks::testCnsAcceptsEverything()
{
    const QString testCns = QStringLiteral("000000");
    QVERIFY(ValidaCnpjCnpfPis(QStringLiteral("abc"), 0, testCns));
    QVERIFY(ValidaCnpjCnpfPis(QStringLiteral("11111111111111"), 1, testCns));
    QVERIFY(ValidaCnpjCnpfPis(QString(), 2, testCns));
    QVERIFY(ValidaCnpjCnpfPis(QStringLiteral("1"), 9, testCns));

    // Only the exact text is the test office.
    QVERIFY(!ValidaCnpjCnpfPis(QStringLiteral("abc"), 0, QStringLiteral(" 000000")));
    QVERIFY(!ValidaCnpjCnpfPis(QStringLiteral("abc"), 0, QStringLiteral("0000000")));
}

// The rows place the boundary at 14 digit characters: 14 or more give 1, and fewer give 0. Dots,
// slashes, hyphens and letters are not counted.
void TestFieldChecks::choosesCpfOrCnpj_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<int>("tipo");

    QTest::newRow("formatted CNPJ") << QStringLiteral("11.222.333/0001-81") << 1;
    QTest::newRow("formatted CPF") << QStringLiteral("123.456.789-09") << 0;
    QTest::newRow("13 digits") << QStringLiteral("1122233300018") << 0;
    QTest::newRow("15 digits") << QStringLiteral("112223330001810") << 1;
    QTest::newRow("letters do not count") << QStringLiteral("1122233300018X") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestFieldChecks::choosesCpfOrCnpj()
{
    QFETCH(QString, numero);
    QFETCH(int, tipo);

    QCOMPARE(TipoCpfCnpj(numero), tipo);
}

// passesList tests whether the case-folded value occurs anywhere in the list text, bars included.
// It does not match whole entries, so fragments and spans across bars pass, and the list needs no
// leading or closing bar.
void TestFieldChecks::listTest_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("passes");

    const QString status = QStringLiteral("|cancelado|");
    QTest::newRow("entry") << QStringLiteral("cancelado") << status << true;
    QTest::newRow("entry in capitals") << QStringLiteral("CANCELADO") << status << true;
    QTest::newRow("fragment of an entry") << QStringLiteral("cancel") << status << true;
    QTest::newRow("a bar alone") << QStringLiteral("|") << status << true;
    QTest::newRow("across entries") << QStringLiteral("I|E") << QStringLiteral("|I|E|") << true;
    QTest::newRow("no closing bar")
        << QStringLiteral("ativo") << QStringLiteral("|cancelado|ativo") << true;
    QTest::newRow("no leading bar") << QStringLiteral("1") << QStringLiteral("13|14|") << true;
    QTest::newRow("accented capitals")
        << QStringLiteral("CRIANÇA") << QStringLiteral("|criança|filiação|declarante|") << true;
    // Folding covers accented capitals such as Ç and Ã, which goes beyond what asciiLower does.
    QTest::newRow("tilde folds") << QStringLiteral("FILIAÇÃO")
                                 << QStringLiteral("|criança|filiação|declarante|") << true;
    // A value already half-lowered by asciiLower still passes, because the remaining capital Ç is
    // folded as well.
    QTest::newRow("half-normalised by lower case")
        << QStringLiteral("crianÇa") << QStringLiteral("|criança|filiação|declarante|") << true;
    QTest::newRow("absent") << QStringLiteral("X") << QStringLiteral("|I|E|") << false;
    // Text longer than any entry cannot be a substring. Empty text is refused even though it
    // occurs in every string.
    QTest::newRow("longer than the entry") << QStringLiteral("canceladoo") << status << false;
    QTest::newRow("empty value") << QString() << status << false;
}

void TestFieldChecks::listTest()
{
    QFETCH(QString, value);
    QFETCH(QString, list);
    QFETCH(bool, passes);

    QCOMPARE(passesList(value, list), passes);
}

// asciiUpper and asciiLower map only A to Z and a to z. Accented letters keep their case, so each
// result can still hold mixed cases.
void TestFieldChecks::normalisesOnlyAsciiLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");

    QTest::newRow("capital cedilla")
        << QStringLiteral("CRIANÇA") << QStringLiteral("CRIANÇA") << QStringLiteral("crianÇa");
    QTest::newRow("small accents")
        << QStringLiteral("filiação") << QStringLiteral("FILIAçãO") << QStringLiteral("filiação");
    // @, [, ` and { are the characters just outside the ASCII letter ranges, so they catch a bound
    // that is off by one.
    QTest::newRow("neither letters")
        << QStringLiteral("12/@[`{") << QStringLiteral("12/@[`{") << QStringLiteral("12/@[`{");
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestFieldChecks::normalisesOnlyAsciiLetters()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QFETCH(QString, lower);

    QCOMPARE(asciiUpper(text), upper);
    QCOMPARE(asciiLower(text), lower);
}

// The helpers need no application object, so the tests run without QCoreApplication.
QTEST_APPLESS_MAIN(TestFieldChecks)
#include "tst_fieldchecks.moc"
