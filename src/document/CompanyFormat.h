#pragma once

#include <QMap>
#include <QString>

#include <array>

class QAbstractItemModel;

// Field numbers of a company; the names are the column names of table "company".
enum CompanyField : int
{
    CompanyFieldEmpty = 0,
    CompanyFieldType = 1,
    CompanyFieldFirstname = 2,
    CompanyFieldLastname = 3,
    CompanyFieldCompany = 4,
    CompanyFieldStreet = 5,
    CompanyFieldPlz = 6,
    CompanyFieldCity = 7,
    CompanyFieldTelephone = 8,
    CompanyFieldTelefax = 9,
    CompanyFieldMobile = 10,
    CompanyFieldEmail = 11
};

// Defaults offered by the format editors and the settings exchange; no brackets.
inline constexpr std::array<int, 3> defaultCompanyOutputFormat1{CompanyFieldEmpty, CompanyFieldCompany,
                                                                CompanyFieldType};
inline constexpr std::array<int, 4> defaultCompanyOutputFormat2{CompanyFieldEmpty, CompanyFieldLastname,
                                                                CompanyFieldCompany, CompanyFieldType};

// The field name of a number; "empty" for 0 and for unknown numbers.
QString companyFieldName(int field);
// The smallest number whose name equals the text exactly; 0 when none does.
int companyFieldIndex(const QString& name);

// The two display formats: process-wide, set at start-up from the settings.
int getCompanyOutputFormat1FieldIdx1();
int getCompanyOutputFormat1FieldIdx2();
int getCompanyOutputFormat1FieldIdx3();
bool getCompanyOutputFormat1Field2InBrackets();
bool getCompanyOutputFormat1Field3InBrackets();
int getCompanyOutputFormat2FieldIdx1();
int getCompanyOutputFormat2FieldIdx2();
int getCompanyOutputFormat2FieldIdx3();
int getCompanyOutputFormat2FieldIdx4();
bool getCompanyOutputFormat2Field3InBrackets();
bool getCompanyOutputFormat2Field4InBrackets();

void setCompanyOutputFormat1FieldIdx1(int field);
void setCompanyOutputFormat1FieldIdx2(int field);
void setCompanyOutputFormat1FieldIdx3(int field);
void setCompanyOutputFormat1Field2InBrackets(bool on);
void setCompanyOutputFormat1Field3InBrackets(bool on);
void setCompanyOutputFormat2FieldIdx1(int field);
void setCompanyOutputFormat2FieldIdx2(int field);
void setCompanyOutputFormat2FieldIdx3(int field);
void setCompanyOutputFormat2FieldIdx4(int field);
void setCompanyOutputFormat2Field3InBrackets(bool on);
void setCompanyOutputFormat2Field4InBrackets(bool on);

// Names of the configured fields; empty text for field 0.
QString getCompanyOutputFormat1FieldName1();
QString getCompanyOutputFormat1FieldName2();
QString getCompanyOutputFormat1FieldName3();
QString getCompanyOutputFormat2FieldName1();
QString getCompanyOutputFormat2FieldName2();
QString getCompanyOutputFormat2FieldName3();
QString getCompanyOutputFormat2FieldName4();

// A company given as column name -> text. Empty values are skipped; the last
// field goes on a new line when lineBreak is set and no bracket is open.
QString companyDisplayName1(const QMap<QString, QString>& company, bool lineBreak);
QString companyDisplayName2(const QMap<QString, QString>& company, bool lineBreak);

// A row of a company list model (columns found by name, edit role). Empty for
// a null model or a negative row.
QString companyDisplayName1FromModel(const QAbstractItemModel* model, int row, const QString& separator);
QString companyDisplayName2FromModel(const QAbstractItemModel* model, int row, const QString& separator);

// Only company, last name and type are known here; other fields give nothing.
// Separators and brackets are written also for empty values.
QString companyDisplayName1FromParts(const QString& company, const QString& lastname, const QString& type,
                                     const QString& separator);
QString companyDisplayName2FromParts(const QString& company, const QString& lastname, const QString& type,
                                     const QString& separator);

// main followed by bracketed in round brackets (on a new line when lineBreak);
// without brackets when main is empty.
QString joinWithBrackets(const QString& bracketed, const QString& main, bool lineBreak);
