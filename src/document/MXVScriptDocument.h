/*
 * Declares the object scripts reach as "document" and the calls they may make on it. Q_INVOKABLE
 * exposes each method to the script engine by name. QScriptable gives access to the calling
 * script's context, which endTransaction uses to throw a script error. The document is held
 * through a QPointer, so every call works out to a fallback once the document has been deleted;
 * wrapped models are owned by this object.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QScriptable>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class MXVDocument;
class MXVSqlTableModel;

// The open diary as scripts see it: the script engine knows it as the global
// object "document". Almost everything forwards to the document and its
// models; table models reach scripts wrapped in MXVScriptSqlTableModel.
class MXVScriptDocument : public QObject, protected QScriptable
{
    Q_OBJECT
public:
    // The document may be null or deleted later; the parent, when given, owns this object.
    explicit MXVScriptDocument(MXVDocument* document, QObject* parent = nullptr);

    // Images
    Q_INVOKABLE int createImage(QString imagepath);
    // False when there is no document.
    Q_INVOKABLE bool deleteImage(int id);
    Q_INVOKABLE QVariantMap getImageMetadata(int id);
    Q_INVOKABLE QString getImagePath(int id);
    // Empty text when there is no document.
    Q_INVOKABLE QString getImagePath4Upload(int id);
    // Photo album parameters
    Q_INVOKABLE QString getPhotoAlbumDir();
    Q_INVOKABLE QString getPhotoAlbumFileName();
    Q_INVOKABLE QString getPhotoAlbumFileSuffix();
    // 1 when the report id is one of the photo album's entries, 0 otherwise or without a document.
    Q_INVOKABLE int checkPhotoAlbumEntryId(int entryId);
    Q_INVOKABLE int getPhotoAlbumPhotosPerPage();
    Q_INVOKABLE void setPhotoAlbumPageCnt(int photoAlbumPageCnt);
    // Numbered from 1; 0 and numbers past the last text give an empty string.
    Q_INVOKABLE QString getTranslation(int idx);
    Q_INVOKABLE QString getImageThumbnailPath(int id);
    Q_INVOKABLE QString getImageThumbnailPath4Upload(int id);
    Q_INVOKABLE bool getUpload2HarventisServer();
    // 0 without a document.
    Q_INVOKABLE int getMaxHarventisServerImageCount();
    // Models
    Q_INVOKABLE QObject* modelMeta();
    Q_INVOKABLE QObject* modelMxv();
    Q_INVOKABLE QObject* modelCompany1();
    Q_INVOKABLE QObject* modelCompany2();
    Q_INVOKABLE QObject* modelEntryAll();
    // Builds only the named section of the given report; each call returns a new wrapper, or null.
    Q_INVOKABLE QObject* modelEntryAttendee(int entry_id);
    Q_INVOKABLE QObject* modelEntryWorkforce(int entry_id);
    Q_INVOKABLE QObject* modelEntryTimeRecording(int entry_id);
    Q_INVOKABLE QObject* modelEntryDelay(int entry_id);
    Q_INVOKABLE QObject* modelEntryObstruction(int entry_id);
    Q_INVOKABLE QObject* modelEntryDfcy(int entry_id);
    Q_INVOKABLE QObject* modelEntryAcceptance(int entry_id);
    Q_INVOKABLE QObject* modelEntryPhoto1(int entry_id);
    Q_INVOKABLE QObject* modelEntryPhoto2(int entry_id);
    Q_INVOKABLE QObject* modelEntryPhoto3(int entry_id);
    Q_INVOKABLE QObject* modelEntryPhoto4(int entry_id);
    Q_INVOKABLE QObject* modelEntryPhoto5(int entry_id);
    Q_INVOKABLE QObject* modelEntryDirective(int entry_id);
    Q_INVOKABLE QObject* modelEntryAuxiliaryservice(int entry_id);
    Q_INVOKABLE QObject* modelEntryConstructionmeasure(int entry_id);
    Q_INVOKABLE QObject* modelEntryConstructionmaterial(int entry_id);
    Q_INVOKABLE QObject* modelEntryScheduleddelivery(int entry_id);
    Q_INVOKABLE QObject* modelEntryTelephoneNotice(int entry_id);
    Q_INVOKABLE QObject* modelEntryConcern(int entry_id);
    Q_INVOKABLE QObject* modelEntryEquipment(int entry_id);
    // New rows
    Q_INVOKABLE int appendCompany1();
    Q_INVOKABLE int appendCompany2();
    Q_INVOKABLE int appendEntry();
    Q_INVOKABLE int appendEntryAttendee(int entry_id);
    Q_INVOKABLE int appendEntryWorkforce(int entry_id);
    // workforce_id is the id of a workforce row, not its row number.
    Q_INVOKABLE int appendEntryTimeRecording(int entry_id, int workforce_id);
    Q_INVOKABLE int appendEntryDelay(int entry_id);
    Q_INVOKABLE int appendEntryObstruction(int entry_id);
    Q_INVOKABLE int appendEntryDfcy(int entry_id);
    Q_INVOKABLE int appendEntryAcceptance(int entry_id);
    // The photo gets the current date; caption and image id are passed on as given.
    Q_INVOKABLE int appendEntryPhoto1(int entry_id, QString caption, int photo_image_id);
    Q_INVOKABLE int appendEntryPhoto2(int entry_id, QString caption, int photo_image_id);
    Q_INVOKABLE int appendEntryPhoto3(int entry_id, QString caption, int photo_image_id);
    Q_INVOKABLE int appendEntryPhoto4(int entry_id, QString caption, int photo_image_id);
    Q_INVOKABLE int appendEntryPhoto5(int entry_id, QString caption, int photo_image_id);
    Q_INVOKABLE int appendEntryDirective(int entry_id);
    Q_INVOKABLE int appendEntryAuxiliaryservice(int entry_id);
    Q_INVOKABLE int appendEntryConstructionmeasure(int entry_id);
    Q_INVOKABLE int appendEntryConstructionmaterial(int entry_id);
    Q_INVOKABLE int appendEntryScheduleddelivery(int entry_id);
    Q_INVOKABLE int appendEntryTelephoneNotice(int entry_id);
    Q_INVOKABLE int appendEntryConcern(int entry_id);
    Q_INVOKABLE int appendEntryEquipment(int entry_id);
    // Services
    Q_INVOKABLE QString getFreeTempFile(QString suffix);
    Q_INVOKABLE void beginTransaction();
    // Throws a script error when no transaction is open, instead of ending one.
    Q_INVOKABLE void endTransaction();
    // Formats a number in the default locale with two decimals.
    Q_INVOKABLE QString number2Locale(QVariant value);
    // workforceRow is a row number; counts of zero or less make no time-recording row but still
    // enter the total.
    Q_INVOKABLE void setTimeRecordingData4PocketPcImport(int entryID, int workforceRow, int count1,
                                                         QVariant type1, int count2, QVariant type2,
                                                         int count3, QVariant type3);
    // row is forwarded unchanged; empty text without a document.
    Q_INVOKABLE QString entryNumberWithUserId(int row);
    // Always 1.
    Q_INVOKABLE int isWindows();

private:
    // Null stays null; any other model gets a new wrapper owned by this object.
    QObject* wrap(MXVSqlTableModel* model);
    // A section of MXVDocument::EntrySection of a report, wrapped.
    QObject* sectionModel(int section, int entryId);

    // Null once the document is deleted, which every method checks before forwarding.
    QPointer<MXVDocument> m_document;
};
