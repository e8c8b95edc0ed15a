/*
 * Keeps a query's result in memory and lets the program browse, filter, edit and save it as a
 * cursor. open() runs the SQL with its bound parameters and copies each row into m_rows. m_visible
 * lists the indices of the rows that pass the master link and the filter, and m_pos is a position
 * in m_visible, not in m_rows. Edits and inserts change the row in m_rows in place and mark its
 * dirty fields; post() writes them with one UPDATE or INSERT on the table tableName() gives, and
 * cancel() restores the saved copy or drops the new row. A detail dataset follows its master
 * through the master's currentChanged, closed and rowsReset signals and shows only the rows
 * matching the master's current value.
 */
#include "platform/Dataset.h"

#include "platform/DbValue.h"
#include "platform/SqlDialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qhs {

Dataset::Dataset(const QString& name, QSqlDatabase db, QObject* parent) : QObject(parent), m_name(name), m_db(db)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

// Only stores the statement and its positional parameters. Nothing runs until open() or refresh(),
// so an open dataset keeps the rows of the earlier SQL.
void Dataset::setSql(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
}

// An explicit m_table wins. Otherwise it is the first identifier after a word "from", with an
// optional leading '[': "select * from [tb_x] where ..." gives "tb_x", and "from s.t" gives "s".
// It is empty when nothing matches.
QString Dataset::tableName() const
{
    if (!m_table.isEmpty())
        return m_table;
    static const QRegularExpression re(QStringLiteral("\\bfrom\\s+\\[?([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(m_sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

// An open dataset is closed first, so a failed prepare or exec leaves it closed, with the driver's
// text in m_lastError.
bool Dataset::open()
{
    if (isOpen())
        close();
    m_lastError.clear();
    QSqlQuery q(m_db);
    // Each row is read once into m_rows, so the query never needs to scroll back.
    q.setForwardOnly(true);
    if (!q.prepare(m_sql)) {
        m_lastError = q.lastError().text();
        return false;
    }
    // Parameters bind by position, in the order given to setSql().
    for (const QVariant& p : m_params)
        q.addBindValue(p);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    const QSqlRecord rec = q.record();
    // Rows hold what SQLite stores (dates as their text), and fields carry the
    // program's spelling, whichever engine answered.
    const bool pg = db::isPostgres(m_db);
    const QString table = pg ? tableName() : QString();
    m_fields.clear();
    for (int i = 0; i < rec.count(); ++i)
        m_fields << (pg ? db::columnSpelling(table, rec.fieldName(i)) : rec.fieldName(i));
    m_rows.clear();
    const int n = rec.count();
    while (q.next()) {
        Row r(n);
        for (int i = 0; i < n; ++i)
            r[i] = pg ? db::asStored(q.value(i)) : q.value(i);
        m_rows.push_back(std::move(r));
    }
    // The view is built with no key to keep, so it opens on the first visible row, or -1 when none
    // passes. afterOpen sees that position before opened() is emitted.
    setState(State::Browse);
    rebuildVisible(false);
    if (afterOpen)
        afterOpen(*this);
    Q_EMIT opened();
    return true;
}

// beforeClose still sees the rows. A pending insert or edit is cancelled, not posted, so its
// changes are lost. Detail datasets hear currentChanged from setPos(-1), then rowsReset and
// closed, and rebuild on each.
void Dataset::close()
{
    if (!isOpen())
        return;
    if (beforeClose)
        beforeClose(*this);
    if (m_state == State::Insert || m_state == State::Edit)
        cancel();
    m_rows.clear();
    m_visible.clear();
    m_fields.clear();
    setState(State::Inactive);
    setPos(-1);
    Q_EMIT rowsReset();
    Q_EMIT closed();
}

bool Dataset::refresh()
{
    // The key has to be read before open() clears the rows. Without a current row or key field it
    // is invalid, and the dataset stays on its first visible row.
    const QVariant key = value(m_keyField);
    if (!open())
        return false;
    if (key.isValid())
        locate(m_keyField, key);
    return true;
}

// Linear, case-insensitive search. When two fields share a name, as in a join, the first one wins.
// Gives -1 when the name is absent.
int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Maps m_pos through m_visible to an index in m_rows. Gives -1 when there is no current row.
int Dataset::currentRowIndex() const
{
    if (m_pos < 0 || m_pos >= int(m_visible.size()))
        return -1;
    return m_visible[size_t(m_pos)];
}

QVariant Dataset::value(const QString& field) const
{
    const int r = currentRowIndex();
    const int f = fieldIndex(field);
    if (r < 0 || f < 0)
        return {};
    return m_rows[size_t(r)][f];
}

// Addresses cells by visible row and field position. Any index out of range gives an invalid
// QVariant.
QVariant Dataset::valueAt(int visibleRow, int fieldIdx) const
{
    if (visibleRow < 0 || visibleRow >= int(m_visible.size()) || fieldIdx < 0 || fieldIdx >= m_fields.size())
        return {};
    return m_rows[size_t(m_visible[size_t(visibleRow)])][fieldIdx];
}

// Writes straight into m_rows, so views show the new value at once. m_editBuffer keeps the old row
// for cancel() and for post()'s WHERE. Only fields marked dirty are written by post().
bool Dataset::setValue(const QString& field, const QVariant& v)
{
    if (m_state != State::Edit && m_state != State::Insert)
        return false;
    const int f = fieldIndex(field);
    if (f < 0 || m_editRowIndex < 0)
        return false;
    m_rows[size_t(m_editRowIndex)][f] = v;
    m_dirty[size_t(f)] = true;
    return true;
}

void Dataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

// Not clamped: callers pass -1 or a valid visible index. Any jump clears bof/eof unless the view
// is empty; an empty view leaves both raised.
void Dataset::setPos(int pos)
{
    m_pos = pos;
    // As a cursor: eof/bof rise only when a move goes past the last/first row.
    m_bof = m_visible.empty();
    m_eof = m_visible.empty();
    Q_EMIT currentChanged(pos);
}

void Dataset::first()
{
    // A pending edit or insert is posted before the move.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    setPos(m_visible.empty() ? -1 : 0);
}

void Dataset::last()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    // On an empty view this sets the position to -1.
    setPos(int(m_visible.size()) - 1);
}

void Dataset::next()
{
    if (m_visible.empty()) {
        m_eof = true;
        return;
    }
    // At the last of 3 visible rows (pos 2), next() raises eof, keeps pos 2 and emits no
    // currentChanged.
    if (m_pos >= int(m_visible.size()) - 1) {
        // moving past the last row only raises eof, as a cursor does
        m_eof = true;
        return;
    }
    setPos(m_pos + 1);
}

void Dataset::prior()
{
    // Also covers pos -1, so an empty or unpositioned view only raises bof.
    if (m_pos <= 0) {
        m_bof = true;
        return;
    }
    setPos(m_pos - 1);
}

// Fails, leaving the position unchanged, for an index out of range or when posting the pending
// edit fails. Staying on the same row never posts.
bool Dataset::moveTo(int visibleRow)
{
    if (visibleRow < 0 || visibleRow >= int(m_visible.size()))
        return false;
    if (visibleRow == m_pos)
        return true;
    if (m_state == State::Edit || m_state == State::Insert) {
        if (!post())
            return false;
    }
    setPos(visibleRow);
    return true;
}

// Searches visible rows in order and moves to the first match. An unknown field name fails without
// moving. Cells are compared as text, so int 5 matches "5". NULL matches only NULL, and a missing
// entry in values counts as NULL.
bool Dataset::locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive)
{
    QVector<int> idx;
    for (const QString& f : fields) {
        const int i = fieldIndex(f);
        if (i < 0)
            return false;
        idx << i;
    }
    const auto cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int v = 0; v < int(m_visible.size()); ++v) {
        const Row& r = m_rows[size_t(m_visible[size_t(v)])];
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const QVariant& a = r[idx[k]];
            const QVariant& b = values.value(k);
            if (a.isNull() || b.isNull())
                match = a.isNull() && b.isNull();
            else
                match = a.toString().compare(b.toString(), cs) == 0;
        }
        if (match)
            return moveTo(v);
    }
    return false;
}

// The current row stays current if its key still passes the filter.
void Dataset::setFilter(Predicate p)
{
    m_filter = std::move(p);
    rebuildVisible(true);
}

void Dataset::setFilter(const QString& field, const QVariant& equals)
{
    const QString f = field;
    const QString want = equals.toString();
    // The field is looked up on each call, so the predicate still works after a reopen. An unknown
    // field hides every row.
    setFilter([f, want](const Dataset& ds, int rowIndex) {
        const int i = ds.fieldIndex(f);
        return i >= 0 && ds.m_rows[size_t(rowIndex)][i].toString() == want;
    });
}

void Dataset::clearFilter()
{
    m_filter = nullptr;
    rebuildVisible(true);
}

// Without a master every row passes. With a closed master, a master without a current row, or NULL
// on either side, no row passes. Values that both read as numbers compare numerically, so 7
// matches "7.0"; other values compare as text.
bool Dataset::masterAllows(int rowIndex) const
{
    if (!m_master)
        return true;
    if (!m_master->isOpen() || m_master->recNo() < 0)
        return false;
    const QVariant mv = m_master->value(m_masterField);
    const int di = fieldIndex(m_detailField);
    if (di < 0 || mv.isNull())
        return false;
    const QVariant& dv = m_rows[size_t(rowIndex)][di];
    if (dv.isNull())
        return false;
    bool okA = false, okB = false;
    const double a = dv.toDouble(&okA), b = mv.toDouble(&okB);
    if (okA && okB)
        return a == b;
    return dv.toString() == mv.toString();
}

// With keepKey the current row is found again by its key value. If several rows share it, the last
// one wins; otherwise the view opens on its first row. rowsReset goes out before setPos, so views
// reset before currentChanged.
void Dataset::rebuildVisible(bool keepKey)
{
    const int keyIdx = fieldIndex(m_keyField);
    QVariant key;
    if (keepKey && keyIdx >= 0 && currentRowIndex() >= 0)
        key = m_rows[size_t(currentRowIndex())][keyIdx];
    m_visible.clear();
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (masterAllows(i) && (!m_filter || m_filter(*this, i)))
            m_visible.push_back(i);
    int pos = m_visible.empty() ? -1 : 0;
    if (key.isValid()) {
        for (int v = 0; v < int(m_visible.size()); ++v)
            if (m_rows[size_t(m_visible[size_t(v)])][keyIdx] == key)
                pos = v;
    }
    Q_EMIT rowsReset();
    setPos(pos);
}

void Dataset::setMaster(Dataset* master, const QString& detailField, const QString& masterField)
{
    // Old connections are dropped, so a detail follows one master at a time. A null master
    // detaches the detail and shows every row.
    for (auto& c : m_masterConn)
        disconnect(c);
    m_master = master;
    m_detailField = detailField;
    m_masterField = masterField;
    if (master) {
        m_masterConn[0] = connect(master, &Dataset::currentChanged, this, [this] { onMasterMoved(); });
        m_masterConn[1] = connect(master, &Dataset::closed, this, [this] { onMasterMoved(); });
        m_masterConn[2] = connect(master, &Dataset::rowsReset, this, [this] { onMasterMoved(); });
    }
    if (isOpen())
        rebuildVisible(false);
}

void Dataset::onMasterMoved()
{
    if (!isOpen())
        return;
    // The edited or new row may no longer belong to the master's current row, so it is discarded
    // rather than posted.
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    rebuildVisible(false);
}

void Dataset::append()
{
    if (!isOpen())
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        if (!post())
            return;
    if (beforeInsert && !beforeInsert(*this))
        return;
    // The new row goes at the end of m_rows with invalid values. It is shown even when the filter
    // would hide it, until the next rebuild.
    m_rows.push_back(Row(m_fields.size()));
    m_editRowIndex = int(m_rows.size()) - 1;
    m_dirty.assign(size_t(m_fields.size()), false);
    m_visible.push_back(m_editRowIndex);
    setState(State::Insert);
    Q_EMIT rowsReset();
    setPos(int(m_visible.size()) - 1);
    // Going through setValue marks the detail field dirty, so the INSERT carries the link to the
    // master row.
    if (m_master && m_master->recNo() >= 0)
        setValue(m_detailField, m_master->value(m_masterField));
}

bool Dataset::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    const int r = currentRowIndex();
    if (r < 0)
        return false;
    m_editRowIndex = r;
    // The copy is what cancel() restores and where post() takes the old key and row version.
    m_editBuffer = m_rows[size_t(r)];
    m_dirty.assign(size_t(m_fields.size()), false);
    setState(State::Edit);
    return true;
}

void Dataset::cancel()
{
    // append() put the new row last, but every index above it is still shifted down, so m_visible
    // keeps pointing at the same rows. The position is clamped to the shorter view.
    if (m_state == State::Insert) {
        const int r = m_editRowIndex;
        m_rows.erase(m_rows.begin() + r);
        m_visible.erase(std::remove(m_visible.begin(), m_visible.end(), r), m_visible.end());
        for (int& v : m_visible)
            if (v > r)
                --v;
        m_editRowIndex = -1;
        setState(State::Browse);
        Q_EMIT rowsReset();
        setPos(m_visible.empty() ? -1 : std::min(m_pos, int(m_visible.size()) - 1));
    } else if (m_state == State::Edit) {
        m_rows[size_t(m_editRowIndex)] = m_editBuffer;
        const int row = m_pos;
        m_editRowIndex = -1;
        setState(State::Browse);
        Q_EMIT rowChanged(row);
    }
}

bool Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return true;
    // beforePost can veto the save. On any failure the state stays Edit or Insert, so the caller
    // can retry or cancel.
    if (beforePost && !beforePost(*this))
        return false;
    m_lastError.clear();
    const QString table = tableName();
    const int keyIdx = fieldIndex(m_keyField);
    Row& row = m_rows[size_t(m_editRowIndex)];
    QStringList cols;
    QVariantList vals;
    for (int i = 0; i < m_fields.size(); ++i) {
        // The key column is never written, so the database supplies it on insert. An edit with no
        // dirty fields sends no SQL and only returns to Browse.
        if (!m_dirty[size_t(i)] || i == keyIdx)
            continue;
        cols << m_fields[i];
        vals << row[i];
    }
    QSqlQuery q(m_db);
    const db::Engine engine = db::engineOf(m_db);
    const auto name = [engine](const QString& n) { return db::quoteName(engine, n); };
    if (m_state == State::Edit) {
        if (keyIdx < 0) {
            m_lastError = QStringLiteral("O conjunto de dados %1 não tem a chave %2").arg(m_name, m_keyField);
            return false;
        }
        if (!cols.isEmpty()) {
            // Optimistic check against another desktop's save of the same row:
            // the row version read with the row must still be the stored one.
            const int verIdx = fieldIndex(QString::fromLatin1(kRowVersionField));
            QStringList sets;
            for (const QString& c : cols)
                sets << name(c) + QStringLiteral(" = ?");
            QString where = name(m_keyField) + QStringLiteral(" = ?");
            // Example: a row read with version 3 updates only WHERE coalesce(version, 0) = 3 and
            // sets it to 4. A NULL read version binds as 0, matching coalesce.
            if (verIdx >= 0) {
                const QString v = name(QString::fromLatin1(kRowVersionField));
                sets << QStringLiteral("%1 = coalesce(%1, 0) + 1").arg(v);
                where += QStringLiteral(" AND coalesce(%1, 0) = ?").arg(v);
            }
            q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(name(table), sets.join(u", "), where));
            for (const QVariant& v : vals)
                q.addBindValue(v);
            q.addBindValue(m_editBuffer[keyIdx]);
            if (verIdx >= 0)
                q.addBindValue(m_editBuffer[verIdx].toLongLong());
            if (!q.exec()) {
                m_lastError = q.lastError().text();
                return false;
            }
            if (verIdx >= 0) {
                // No row matched, so another save changed the version since the read. The edit
                // stays pending with kRowChangedMessage.
                if (q.numRowsAffected() == 0) {
                    m_lastError = QString::fromUtf8(kRowChangedMessage);
                    return false;
                }
                row[verIdx] = m_editBuffer[verIdx].toLongLong() + 1;
            }
        }
    } else {
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name(table));
        } else {
            QStringList quoted, marks;
            for (const QString& c : cols) {
                quoted << name(c);
                marks << QStringLiteral("?");
            }
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name(table), quoted.join(u", "), marks.join(u", "));
        }
        // PostgreSQL gives the stored row back at once; SQLite is asked for it
        // by its row id. Either way the key and the column defaults come back.
        if (engine == db::Engine::Postgres)
            sql += QStringLiteral(" RETURNING *");
        q.prepare(sql);
        for (const QVariant& v : vals)
            q.addBindValue(v);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        QSqlQuery back(m_db);
        QSqlQuery* stored = &q;
        QVariant id;
        if (engine == db::Engine::Sqlite) {
            id = q.lastInsertId();
            back.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(name(table), db::rowIdEquals(m_db)));
            back.addBindValue(id);
            stored = back.exec() ? &back : nullptr;
        }
        // Copies each returned column whose name matches a field, case-insensitively, and ignores
        // other columns. If nothing comes back, the key gets SQLite's last insert id; on
        // PostgreSQL it gets an invalid QVariant.
        if (stored && stored->next()) {
            const QSqlRecord rec = stored->record();
            for (int i = 0; i < rec.count(); ++i) {
                const int f = fieldIndex(rec.fieldName(i));
                if (f >= 0)
                    row[f] = stored->value(i);
            }
        } else if (keyIdx >= 0) {
            row[keyIdx] = id;
        }
    }
    // The visible row is taken before the state changes, so rowChanged names the row just saved.
    const int visibleRow = m_pos;
    m_editRowIndex = -1;
    setState(State::Browse);
    Q_EMIT rowChanged(visibleRow);
    return true;
}

bool Dataset::remove()
{
    // An unsaved new row is only discarded. An edit is cancelled first, so the DELETE uses the
    // row's stored key.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    if (m_state == State::Edit)
        cancel();
    const int r = currentRowIndex();
    const int keyIdx = fieldIndex(m_keyField);
    if (r < 0)
        return false;
    if (keyIdx < 0) {
        m_lastError = QStringLiteral("O conjunto de dados %1 não tem a chave %2").arg(m_name, m_keyField);
        return false;
    }
    QSqlQuery q(m_db);
    const db::Engine engine = db::engineOf(m_db);
    // Deletes by key alone, with no row-version check.
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                  .arg(db::quoteName(engine, tableName()), db::quoteName(engine, m_keyField)));
    q.addBindValue(m_rows[size_t(r)][keyIdx]);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    m_rows.erase(m_rows.begin() + r);
    m_visible.erase(std::remove(m_visible.begin(), m_visible.end(), r), m_visible.end());
    for (int& v : m_visible)
        if (v > r)
            --v;
    Q_EMIT rowsReset();
    // The position keeps its visible index, clamped: deleting the last of 3 rows at pos 2 moves to
    // pos 1.
    setPos(m_visible.empty() ? -1 : std::min(m_pos, int(m_visible.size()) - 1));
    return true;
}

}  // namespace qhs
