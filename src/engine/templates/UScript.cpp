#include "UScript.h"

#include "FixedFormat.h"
#include "UXmlUtils.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>

// ---- errors and messages -------------------------------------------------

namespace {

const QString kErrorPrefix = QStringLiteral("Erro no script: ");

[[noreturn]] void raise(const QString& message) { throw EScriptError(message); }

[[noreturn]] void raiseUnknownFunction(const QString& name)
{
    raise(QStringLiteral("A função \"%1\" não é uma função válida.").arg(name));
}

[[noreturn]] void raiseTooDeep()
{
    raise(QStringLiteral("A expressão excede o limite de %1 chamadas aninhadas.").arg(TScripting::kMaxCallDepth));
}

[[noreturn]] void raiseTooLong()
{
    raise(QStringLiteral("O resultado excede o limite de %1 caracteres.").arg(TScripting::kMaxResultLength));
}

[[noreturn]] void raiseConstantsTooLong()
{
    raise(QStringLiteral("O texto com as constantes excede o limite de %1 caracteres.")
              .arg(TScripting::kMaxEvaluationChars));
}

[[noreturn]] void raiseTooManyVariables()
{
    raise(QStringLiteral("As variáveis excedem o limite de %1 variáveis ou %2 caracteres.")
              .arg(TScripting::kMaxVariables)
              .arg(TScripting::kMaxVariableChars));
}

[[noreturn]] void raiseNotDecimal(const QString& text)
{
    raise(QStringLiteral("O valor \"%1\" não é um número decimal válido.").arg(text));
}

[[noreturn]] void raiseNotInteger(const QString& text)
{
    raise(QStringLiteral("O valor \"%1\" não é um número inteiro válido.").arg(text));
}

[[noreturn]] void raiseEmptyParameter(int index)
{
    raise(QStringLiteral("O parâmetro %1 não pode ser uma string vazia.").arg(index));
}

[[noreturn]] void raiseInvalidField(const QString& name)
{
    raise(QStringLiteral("O campo \"%1\" não é válido.").arg(name));
}

[[noreturn]] void raiseInvalidDate(const QString& text)
{
    raise(QStringLiteral("\"%1\" não é um formato de data válido.").arg(text));
}

const QString kOverflow = QStringLiteral("Floating point overflow");
const QString kInvalidOp = QStringLiteral("Invalid floating point operation");
const QString kDivByZero = QStringLiteral("Floating point division by zero");

// Blanks and control characters, as trimming treats them.
inline bool isTrimChar(QChar c) { return c.unicode() <= 32; }

QString trimCtl(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isTrimChar(s[b]))
        ++b;
    while (e > b && isTrimChar(s[e - 1]))
        --e;
    if (b == 0 && e == s.size())
        return s;
    return s.mid(b, e - b);
}

bool isBlank(const QString& s)
{
    for (QChar c : s)
        if (!isTrimChar(c))
            return false;
    return true;
}

} // namespace

// ---- parsed form ---------------------------------------------------------

namespace scriptimpl {

// A call's argument: a literal text (kind 0) or the result of a nested call
// (kind 1), found by its place in the run order.
struct TFnParameter {
    int Kind = 0;
    QString Text;
    int Slot = -1;
};

struct TFnCall {
    QString Name; // as written, trimmed
    TFnHandler Handler = nullptr;
    int ParamBegin = 0;
    int ParamCount = 0;
};

// One statement. Calls are kept in run order: every nested call before its
// caller and, of two sibling arguments, the later one first (functions with
// side effects on variables depend on this order). The last call is the
// statement's outermost one and gives its result.
struct TCallStack {
    std::vector<TFnCall> Calls;
    std::vector<TFnParameter> Params;
    // A statement that failed to parse keeps its error so it is raised only
    // when the statement's turn comes, after the earlier ones have run.
    bool Failed = false;
    QString Error;

    // `budget` counts the characters passed to and returned by calls over
    // one whole evaluation.
    QString Run(TScripting& owner, qsizetype& budget) const
    {
        if (Failed)
            raise(Error);
        if (Calls.empty())
            return {};
        QVarLengthArray<QString, 8> results(static_cast<qsizetype>(Calls.size()));
        QVarLengthArray<QString, 8> args;
        for (size_t e = 0; e < Calls.size(); ++e) {
            const TFnCall& c = Calls[e];
            args.clear();
            for (int p = c.ParamBegin; p < c.ParamBegin + c.ParamCount; ++p) {
                const TFnParameter& prm = Params[static_cast<size_t>(p)];
                if (prm.Kind == 1)
                    args.append(std::move(results[prm.Slot])); // each result feeds exactly one caller
                else
                    args.append(prm.Text);
                budget += args.back().size();
            }
            QString r = c.Handler(owner, TFnArgs(args.constData(), static_cast<size_t>(args.size())));
            budget += r.size();
            if (r.size() > TScripting::kMaxResultLength || budget > TScripting::kMaxEvaluationChars)
                raiseTooLong();
            results[static_cast<qsizetype>(e)] = std::move(r);
        }
        return std::move(results[results.size() - 1]);
    }
};

struct TTemplateSegment {
    bool IsStatement = false;
    QString Text; // literal run
    TCallStack Stack;
};

// Parser working form: calls in creation (pre-) order.
struct TPreParam {
    int Kind;
    QString Text;
    int Child;
};
struct TPreCall {
    QString Name;
    TFnHandler Handler = nullptr;
    std::vector<TPreParam> Params;
};

// The name is the text before the first "("; the arguments run to the last
// ")" (or to one character before the end when there is none).
static void splitCall(const QString& s, QString& name, QString& argText)
{
    const qsizetype open = s.indexOf(u'(');
    if (open < 0) {
        name.clear();
        argText.clear();
        return;
    }
    name = trimCtl(s.left(open));
    const qsizetype close = s.lastIndexOf(u')');
    const qsizetype end = close < 0 ? s.size() - 1 : close; // exclusive
    argText = end > open + 1 ? s.mid(open + 1, end - open - 1) : QString();
}

static void parseCall(const TFunctionRegistry& registry, const QString& s, std::vector<TPreCall>& calls, int depth)
{
    if (depth > TScripting::kMaxCallDepth)
        raiseTooDeep();
    QString name, argText;
    splitCall(s, name, argText);
    const std::vector<QString> args = TScripting::SplitArguments(argText);
    const size_t me = calls.size();
    calls.emplace_back();
    calls[me].Name = name;
    const TFunctionRegister* reg = registry.Find(name);
    if (!reg)
        raiseUnknownFunction(name);
    calls[me].Handler = reg->Handler();
    for (const QString& a : args) {
        if (TScripting::IsNestedCall(a)) {
            calls[me].Params.push_back({1, {}, static_cast<int>(calls.size())});
            parseCall(registry, a, calls, depth + 1);
        } else {
            calls[me].Params.push_back({0, TScripting::StripQuotes(a), -1});
        }
    }
}

static TCallStack parseStatement(const TFunctionRegistry& registry, const QString& s)
{
    TCallStack stack;
    if (s.isEmpty())
        return stack;
    std::vector<TPreCall> pre;
    parseCall(registry, s, pre, 1);
    // Calls run in the reverse order of their creation.
    const int n = static_cast<int>(pre.size());
    stack.Calls.reserve(pre.size());
    for (int e = 0; e < n; ++e) {
        TPreCall& pc = pre[static_cast<size_t>(n - 1 - e)];
        TFnCall c;
        c.Name = pc.Name;
        c.Handler = pc.Handler;
        c.ParamBegin = static_cast<int>(stack.Params.size());
        c.ParamCount = static_cast<int>(pc.Params.size());
        for (TPreParam& pp : pc.Params)
            stack.Params.push_back({pp.Kind, std::move(pp.Text), pp.Kind == 1 ? n - 1 - pp.Child : -1});
        stack.Calls.push_back(std::move(c));
    }
    return stack;
}

} // namespace scriptimpl

struct TParsedTemplate {
    std::vector<scriptimpl::TTemplateSegment> Segments;
    qsizetype Chars = 0;
};

using namespace scriptimpl;

// ---- registry ------------------------------------------------------------

TFunctionRegister::TFunctionRegister(const QString& name, TFnHandler handler, TScripting* owner)
    : FHandler(handler), FOwner(owner)
{
    SetName(name);
}

void TFunctionRegister::SetName(const QString& name) { FName = foldAsciiCase(name); }

void TFunctionRegistry::Register(const QString& name, TFnHandler handler, TScripting* owner)
{
    FItems.push_back(std::make_unique<TFunctionRegister>(name, handler, owner));
    if (!FIndex.contains(FItems.back()->Name()))
        FIndex.insert(FItems.back()->Name(), Count() - 1);
}

const TFunctionRegister* TFunctionRegistry::Find(const QString& name) const
{
    const auto it = FIndex.constFind(foldAsciiCase(name));
    return it == FIndex.constEnd() ? nullptr : FItems[static_cast<size_t>(*it)].get();
}

// ---- TScripting ----------------------------------------------------------

TScripting::TScripting(TRegionalSettings regional, TClock clock)
    : FRegional(std::move(regional))
{
    SetClock(std::move(clock));
    RegisterFunctions();
}

TScripting::~TScripting() = default;

TScripting& GetScripting()
{
    static TScripting instance;
    return instance;
}

void TScripting::SetClock(TClock clock)
{
    FClock = clock ? std::move(clock) : TClock([] { return QDateTime::currentDateTime(); });
}

QDateTime TScripting::CurrentDateTime() const { return FClock(); }

void TScripting::RegisterFunction(const QString& name, TFnHandler handler)
{
    FRegistry.Register(name, handler, this);
    ClearCache();
}

void TScripting::SetCacheEnabled(bool on)
{
    FCacheEnabled = on;
    if (!on)
        ClearCache();
}

void TScripting::ClearCache()
{
    FCache.clear();
    FCacheChars = 0;
}

// -- constants

void TScripting::ClearConstants()
{
    FConstants.Clear();
    // The cache is keyed by replaced text and stays correct, but a closed
    // document's texts are of no further use.
    ClearCache();
}

QString TScripting::GetConstantValue(const QString& name) const
{
    const TConst* c = FConstants.FindByName(name);
    return c ? c->Value() : QString();
}

pugi::xml_node TScripting::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node root = parent.append_child("scripting");
    pugi::xml_node list = root.append_child("constants");
    for (int i = 0; i < FConstants.Count(); ++i) {
        const TConst* c = FConstants.GetItem(i);
        pugi::xml_node n = list.append_child("const");
        xmlu::appendCData(n, "name", c->Name());
        xmlu::appendCData(n, "value", c->Value());
        pugi::xml_node meta = n.append_child("meta");
        for (int k = 0; k < c->Metadata().Count(); ++k) {
            pugi::xml_node item = meta.append_child("item");
            xmlu::appendCData(item, "key", c->Metadata().GetKey(k));
            xmlu::appendCData(item, "value", c->Metadata().GetValue(k));
        }
    }
    return root;
}

void TScripting::ReadXml(pugi::xml_node parent)
{
    ClearConstants();
    pugi::xml_node root = parent.child("scripting");
    if (!root)
        return;
    pugi::xml_node list = root.child("constants");
    if (!list)
        return;
    for (pugi::xml_node n = list.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        pugi::xml_node nameNode = n.child("name");
        if (!nameNode)
            continue;
        TConst* c = FConstants.AddNew();
        c->SetName(xmlu::text(nameNode));
        // A missing value or meta reads as empty.
        c->SetValue(xmlu::text(n.child("value")));
        for (pugi::xml_node item = n.child("meta").first_child(); item; item = item.next_sibling()) {
            if (item.type() != pugi::node_element)
                continue;
            c->Metadata().Add(xmlu::text(item.child("key")), xmlu::text(item.child("value")));
        }
    }
}

// -- variables

void TScripting::SetVariable(const QString& name, const QString& value)
{
    const QString key = foldAsciiCase(name);
    const auto it = FVariableIndex.constFind(key);
    if (it != FVariableIndex.constEnd()) {
        QString& stored = FVariables[static_cast<size_t>(*it)].second;
        if (FVariableChars - stored.size() + value.size() > kMaxVariableChars)
            raiseTooManyVariables();
        FVariableChars += value.size() - stored.size();
        stored = value;
        return;
    }
    if (static_cast<int>(FVariables.size()) >= kMaxVariables ||
        FVariableChars + name.size() + value.size() > kMaxVariableChars)
        raiseTooManyVariables();
    FVariableIndex.insert(key, static_cast<int>(FVariables.size()));
    FVariables.emplace_back(name, value);
    FVariableChars += name.size() + value.size();
}

QString TScripting::GetVariable(const QString& name)
{
    const QString key = foldAsciiCase(name);
    const auto it = FVariableIndex.constFind(key);
    if (it != FVariableIndex.constEnd())
        return FVariables[static_cast<size_t>(*it)].second;
    // Reading never fails: without room the name is just not kept.
    if (static_cast<int>(FVariables.size()) >= kMaxVariables || FVariableChars + name.size() > kMaxVariableChars)
        return {};
    FVariableIndex.insert(key, static_cast<int>(FVariables.size()));
    FVariables.emplace_back(name, QString());
    FVariableChars += name.size();
    return {};
}

void TScripting::ClearVariables()
{
    FVariables.clear();
    FVariableIndex.clear();
    FVariableChars = 0;
}

// -- expansion

QString TScripting::ReplaceConstants(const QString& text) const
{
    qsizetype i = text.indexOf(u'{');
    if (i < 0)
        return text;
    const qsizetype n = text.size();
    QString out;
    out.reserve(n + 64);
    out.append(QStringView(text).left(i));
    while (i < n) {
        const QChar c = text[i];
        if (c != u'{') {
            qsizetype next = text.indexOf(u'{', i);
            if (next < 0)
                next = n;
            out.append(QStringView(text).mid(i, next - i));
            i = next;
            continue;
        }
        if (i + 1 >= n)
            break; // a partial "{" at the end is dropped
        if (text[i + 1] != u'$') {
            // The character that broke the partial tag is not tried again
            // as the start of a new one.
            out.append(c);
            out.append(text[i + 1]);
            i += 2;
            continue;
        }
        const qsizetype close = text.indexOf(u'}', i + 2);
        if (close < 0)
            break; // an unterminated reference is dropped
        if (close > i + 2) {
            if (const TConst* k = FConstants.FindByName(QStringView(text).mid(i + 2, close - i - 2))) {
                // A short text naming a large constant many times must not
                // grow without bound.
                if (out.size() + k->Value().size() > kMaxEvaluationChars)
                    raiseConstantsTooLong();
                out.append(k->Value());
            }
        }
        i = close + 1;
    }
    return out;
}

std::shared_ptr<const TParsedTemplate> TScripting::Parse(const QString& t)
{
    auto parsed = std::make_shared<TParsedTemplate>();
    parsed->Chars = t.size();
    QString literal;
    QString block;
    bool inside = false;
    bool seen = false;
    const qsizetype n = t.size();
    qsizetype i = 0;

    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        TTemplateSegment seg;
        seg.Text = std::move(literal);
        parsed->Segments.push_back(std::move(seg));
        literal.clear();
    };
    auto closeBlock = [&] {
        if (seen) {
            flushLiteral();
            for (const QString& st : SplitStatements(block)) {
                if (isBlank(st))
                    continue;
                TTemplateSegment seg;
                seg.IsStatement = true;
                try {
                    seg.Stack = parseStatement(FRegistry, st);
                } catch (const EScriptError& e) {
                    seg.Stack = TCallStack();
                    seg.Stack.Failed = true;
                    seg.Stack.Error = e.message();
                }
                parsed->Segments.push_back(std::move(seg));
            }
        }
        block.clear();
        seen = false;
    };

    while (i < n) {
        const QChar c = t[i];
        if (!inside) {
            if (c != u'[') {
                qsizetype next = t.indexOf(u'[', i);
                if (next < 0)
                    next = n;
                literal.append(QStringView(t).mid(i, next - i));
                i = next;
                continue;
            }
            if (i + 1 >= n)
                break; // a "[" at the very end is dropped
            if (t[i + 1] == u'[') {
                inside = true;
            } else {
                literal.append(c);
                literal.append(t[i + 1]);
            }
            i += 2;
        } else {
            if (c != u']') {
                block.append(c);
                seen = true;
                ++i;
                continue;
            }
            if (i + 1 >= n)
                break; // the text ends inside the block
            if (t[i + 1] == u']') {
                inside = false;
                closeBlock();
            } else {
                // A single "]" is taken as the start of the close tag and
                // lost; the character after it stays in the statement.
                block.append(t[i + 1]);
                seen = true;
            }
            i += 2;
        }
    }
    // Held characters and an unterminated block are dropped; the text before
    // the block stays.
    flushLiteral();
    return parsed;
}

QString TScripting::Evaluate(const QString& text)
{
    // Nothing escapes: every failure, running out of memory included,
    // becomes the error text.
    try {
        return EvaluateReplaced(text, ReplaceConstants(text));
    } catch (const EScriptError& e) {
        return kErrorPrefix + e.message();
    } catch (const std::bad_alloc&) {
        return kErrorPrefix + QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return kErrorPrefix + QString::fromUtf8(e.what());
    }
}

QString TScripting::EvaluateReplaced(const QString& text, const QString& replaced)
{
    if (!replaced.contains(u'['))
        return replaced;

    std::shared_ptr<const TParsedTemplate> parsed;
    if (FCacheEnabled) {
        const auto it = FCache.constFind(replaced);
        if (it != FCache.constEnd()) {
            parsed = *it;
        } else {
            parsed = Parse(replaced);
            // Bounded: a job's texts fit many times over; anything beyond
            // starts the cache afresh rather than growing without end.
            if (FCache.size() >= 4096 || FCacheChars + parsed->Chars > (qsizetype(4) << 20))
                ClearCache();
            FCache.insert(replaced, parsed);
            FCacheChars += parsed->Chars;
        }
    } else {
        parsed = Parse(replaced);
    }

    // What the constants added is part of the evaluation's characters.
    qsizetype budget = std::max<qsizetype>(0, replaced.size() - text.size());
    if (parsed->Segments.size() == 1)
        return parsed->Segments[0].IsStatement ? parsed->Segments[0].Stack.Run(*this, budget)
                                               : parsed->Segments[0].Text;
    QString out;
    for (const TTemplateSegment& seg : parsed->Segments) {
        if (seg.IsStatement)
            out += seg.Stack.Run(*this, budget);
        else
            out += seg.Text;
    }
    return out;
}

QString TScripting::EvaluateStatement(const QString& statement)
{
    qsizetype budget = 0;
    return parseStatement(FRegistry, statement).Run(*this, budget);
}

// -- splitting

std::vector<QString> TScripting::SplitStatements(const QString& block)
{
    std::vector<QString> out;
    QString cur;
    bool quoted = false;
    for (QChar c : block) {
        if (c == u'"') {
            quoted = !quoted;
            cur.append(c);
        } else if (c == u';' && !quoted) {
            out.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    out.push_back(std::move(cur));
    return out;
}

std::vector<QString> TScripting::SplitArguments(const QString& text)
{
    std::vector<QString> out;
    qsizetype start = 0;
    bool quoted = false;
    int depth = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == u'(')
                ++depth;
            else if (c == u')')
                --depth;
            else if (c == u',' && depth == 0) {
                out.push_back(trimCtl(text.mid(start, i - start)));
                start = i + 1;
            }
        }
    }
    out.push_back(trimCtl(text.mid(start)));
    return out;
}

bool TScripting::IsNestedCall(const QString& a)
{
    if (!a.isEmpty() && a.front() == u'"' && a.back() == u'"')
        return false;
    return a.contains(u'(') || a.contains(u')');
}

QString TScripting::StripQuotes(const QString& text)
{
    if (!text.contains(u'"'))
        return text;
    QString r = text;
    r.remove(u'"');
    return r;
}

QString TScripting::DefaultIfEmpty(const QString& value, const QString& def) { return value.isEmpty() ? def : value; }

bool TScripting::StrToBoolDef(const QString& text, bool def)
{
    const QString f = foldAsciiCase(text);
    if (f == u"true")
        return true;
    if (f == u"false")
        return false;
    return def;
}

// -- numbers

double TScripting::ParseNumber(const QString& t)
{
    // Short plain integers are by far the most common (counters, copies);
    // read them directly.
    if (!t.isEmpty() && t.size() <= 15) {
        qsizetype i = t[0] == u'-' ? 1 : 0;
        int64_t v = 0;
        bool digits = i < t.size();
        for (; i < t.size() && digits; ++i) {
            const char16_t c = t[i].unicode();
            digits = c >= '0' && c <= '9';
            v = v * 10 + (c - '0');
        }
        if (digits)
            return static_cast<double>(t[0] == u'-' ? -v : v);
    }
    int commas = 0, points = 0;
    for (QChar c : t) {
        if (c == u',')
            ++commas;
        else if (c == u'.')
            ++points;
    }
    char sep = '.';
    if (commas > 1 || points == 1)
        sep = '.';
    else if (points > 1)
        sep = ',';
    else if (commas == 1)
        sep = ',';
    // Otherwise the text holds no separator and either choice reads it.
    const auto v = plat::parseDouble(t, sep);
    return v ? *v : std::numeric_limits<double>::quiet_NaN();
}

QString TScripting::FormatNumber(double x)
{
    if (std::isnan(x))
        raise(kInvalidOp);
    if (std::isinf(x))
        raise(kOverflow);
    if (x == 0)
        return QStringLiteral("0");
    if (x == std::trunc(x) && std::abs(x) < 1e15)
        return QString::number(static_cast<qint64>(x));
    char buf[512];
    // Fifteen significant digits tell how many decimals fit.
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    std::string sci(buf, r.ptr);
    const size_t epos = sci.find('e');
    const int exp10 = std::stoi(sci.substr(epos + 1));
    std::string s;
    if (exp10 <= 7) {
        // Seven decimals bind before fifteen significant digits do.
        r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 7);
        s.assign(buf, r.ptr);
    } else {
        const bool neg = sci[0] == '-';
        std::string digits;
        for (size_t k = neg ? 1 : 0; k < epos; ++k)
            if (sci[k] != '.')
                digits.push_back(sci[k]);
        const int intDigits = exp10 + 1;
        if (neg)
            s.push_back('-');
        if (intDigits >= static_cast<int>(digits.size())) {
            s += digits;
            s.append(static_cast<size_t>(intDigits) - digits.size(), '0');
        } else {
            s += digits.substr(0, static_cast<size_t>(intDigits));
            s.push_back('.');
            s += digits.substr(static_cast<size_t>(intDigits));
        }
    }
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    if (s == "-0")
        s = "0";
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// ---- built-in functions --------------------------------------------------

namespace {

void needArgs(TFnArgs a, size_t min, const char16_t* name)
{
    if (a.size() < min)
        raise(QStringLiteral("Parâmetros insuficientes. A função \"%1\" espera %2.")
                  .arg(QString::fromUtf16(name))
                  .arg(min));
}

double number(const QString& arg)
{
    if (arg.isEmpty())
        return 0;
    const double v = TScripting::ParseNumber(arg);
    if (std::isnan(v))
        raiseNotDecimal(arg);
    return v;
}

// A decimal whole number with an optional sign that fits in 32 bits;
// blanks around it are allowed.
std::optional<int32_t> parseWhole(const QString& arg)
{
    qsizetype b = 0, e = arg.size();
    while (b < e && (arg[b] == u' ' || arg[b] == u'\t'))
        ++b;
    while (e > b && (arg[e - 1] == u' ' || arg[e - 1] == u'\t' || arg[e - 1] == u'\r' || arg[e - 1] == u'\n'))
        --e;
    bool neg = false;
    if (b < e && (arg[b] == u'+' || arg[b] == u'-'))
        neg = arg[b++] == u'-';
    if (b == e)
        return std::nullopt;
    int64_t v = 0;
    for (qsizetype i = b; i < e; ++i) {
        const char16_t c = arg[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (neg)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

int32_t whole(const QString& arg)
{
    const auto v = parseWhole(arg);
    if (!v)
        raiseNotInteger(arg);
    return *v;
}

// Arithmetic results never leave as infinities or NaN.
double checked(double v)
{
    if (std::isnan(v))
        raise(kInvalidOp);
    if (std::isinf(v))
        raise(kOverflow);
    return v;
}

// The one rule for taking a piece of a text: a start below 1 counts as 1,
// a start beyond the end or a count of 0 or less gives "", and a count past
// the end stops at the end.
QString piece(const QString& s, int64_t start, int64_t count)
{
    if (start < 1)
        start = 1;
    const int64_t len = s.size();
    if (start > len || count <= 0)
        return {};
    if (count > len - start + 1)
        count = len - start + 1;
    return s.mid(static_cast<qsizetype>(start - 1), static_cast<qsizetype>(count));
}

QString asciiLower(const QString& s) { return foldAsciiCase(s); }

QString asciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 32));
    return r;
}

QString fnLowerCase(TScripting&, TFnArgs a) { return asciiLower(a[0]); }
QString fnUpperCase(TScripting&, TFnArgs a) { return asciiUpper(a[0]); }

QString fnFirstUpperCase(TScripting&, TFnArgs a)
{
    QString r = asciiLower(a[0]);
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (i == 0 || r[i - 1] == u' ') {
            const char16_t c = r[i].unicode();
            if (c >= 'a' && c <= 'z')
                r[i] = QChar(char16_t(c - 32));
        }
    }
    return r;
}

QString fnFieldValue(TScripting& s, TFnArgs a)
{
    IScriptDataSource* ds = s.DataSource();
    std::optional<QString> v;
    if (ds)
        v = ds->FieldText(a[0]);
    if (!v)
        raiseInvalidField(a[0]);
    return *v;
}

TScriptFieldTotals totals(TScripting& s, const QString& name)
{
    IScriptDataSource* ds = s.DataSource();
    std::optional<TScriptFieldTotals> t;
    if (ds)
        t = ds->FieldTotals(name);
    if (!t)
        raiseInvalidField(name);
    return *t;
}

QString fnCount(TScripting& s, TFnArgs a) { return QString::number(totals(s, a[0]).Count); }
QString fnSum(TScripting& s, TFnArgs a) { return TScripting::FormatNumber(totals(s, a[0]).Sum); }
QString fnMax(TScripting& s, TFnArgs a) { return TScripting::FormatNumber(totals(s, a[0]).Max); }
QString fnMin(TScripting& s, TFnArgs a) { return TScripting::FormatNumber(totals(s, a[0]).Min); }

QString fnFormatDateTime(TScripting& s, TFnArgs a)
{
    needArgs(a, 2, u"FormatDateTime");
    const QDateTime now = s.CurrentDateTime();
    const auto dt = parseRegionalDateTime(a[0], s.Regional(), now.date());
    if (!dt)
        raiseInvalidDate(a[0]);
    return formatDateTimeCodes(a[1], *dt, s.Regional());
}

QString fnMask(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"Mask");
    const QString& value = a[0];
    const QString& mask = a[1];
    if (mask.isEmpty())
        raiseEmptyParameter(2);
    QString out;
    qsizetype vi = 0, literals = 0;
    for (qsizetype j = 1; j <= value.size() + literals; ++j) {
        if (vi >= value.size())
            break;
        const QChar m = j <= mask.size() ? mask[j - 1] : QChar(u'_');
        if (m == u'_') {
            out.append(value[vi++]);
        } else {
            out.append(m);
            ++literals;
        }
    }
    return out;
}

bool isMidnight(const QTime& t) { return t.hour() == 0 && t.minute() == 0 && t.second() == 0; }

QString fnNow(TScripting& s, TFnArgs)
{
    const QDateTime now = s.CurrentDateTime();
    QString r = formatDateTimeCodes(s.Regional().ShortDateFormat, now, s.Regional());
    if (!isMidnight(now.time()))
        r += u' ' + formatDateTimeCodes(s.Regional().LongTimeFormat, now, s.Regional());
    return r;
}

QString fnDate(TScripting& s, TFnArgs)
{
    return formatDateTimeCodes(s.Regional().ShortDateFormat, s.CurrentDateTime(), s.Regional());
}

QString fnTime(TScripting& s, TFnArgs)
{
    return formatDateTimeCodes(s.Regional().LongTimeFormat, s.CurrentDateTime(), s.Regional());
}

QString fnTrim(TScripting&, TFnArgs a) { return trimCtl(a[0]); }

QString pad(TFnArgs a, bool left, const char16_t* name)
{
    needArgs(a, 3, name);
    const int32_t n = whole(a[2]);
    if (n > TScripting::kMaxPadLength)
        raiseNotInteger(a[2]);
    const QString& text = a[0];
    const QString& fill = a[1];
    // An empty pad could never lengthen the text.
    if (fill.isEmpty() || text.size() >= n)
        return text;
    const qsizetype times = (n - text.size() + fill.size() - 1) / fill.size();
    QString r;
    r.reserve(times * fill.size() + text.size());
    if (!left)
        r += text;
    for (qsizetype k = 0; k < times; ++k)
        r += fill;
    if (left)
        r += text;
    return r;
}

QString fnPadLeft(TScripting&, TFnArgs a) { return pad(a, true, u"PadLeft"); }
QString fnPadRight(TScripting&, TFnArgs a) { return pad(a, false, u"PadRight"); }

QString fnInt(TScripting&, TFnArgs a)
{
    const double v = std::trunc(number(a[0]));
    // Whole numbers are written as 64-bit integers; beyond that there is no
    // integer part to write.
    if (!(v > -9.2e18 && v < 9.2e18))
        raise(kInvalidOp);
    return QString::number(static_cast<qint64>(v));
}

QString fnRoundTo(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"RoundTo");
    const double v = number(a[0]);
    int32_t digit = a[1].isEmpty() ? 0 : whole(a[1]);
    digit = std::clamp(digit, -37, 37);
    double factor = 1;
    for (int k = 0; k < std::abs(digit); ++k)
        factor *= 10;
    if (digit < 0)
        factor = 1 / factor;
    const double q = checked(v / factor);
    return TScripting::FormatNumber(checked(plat::roundHalfEven(q) * factor));
}

QString fnAdd(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"+");
    const double x = number(a[0]);
    const double y = number(a[1]);
    return TScripting::FormatNumber(checked(x + y));
}

QString fnSub(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"-");
    const double x = number(a[0]);
    const double y = number(a[1]);
    return TScripting::FormatNumber(checked(x - y));
}

QString fnMul(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"*");
    const double x = number(a[0]);
    const double y = number(a[1]);
    return TScripting::FormatNumber(checked(x * y));
}

QString fnDiv(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"%");
    const double x = number(a[0]);
    const double y = number(a[1]);
    if (y == 0)
        raise(x == 0 ? kInvalidOp : kDivByZero);
    return TScripting::FormatNumber(checked(x / y));
}

QString fnCurrency(TScripting& s, TFnArgs a)
{
    needArgs(a, 4, u"Currency");
    if (a[2].isEmpty())
        raiseEmptyParameter(3);
    if (a[3].isEmpty())
        raiseEmptyParameter(4);
    const QChar dec = a[2][0];
    const QChar thou = a[3][0];
    const QString value = a[0].isEmpty() ? QStringLiteral("0") : a[0];
    auto amount = parseCurrency(value, dec);
    if (!amount)
        amount = parseCurrency(value, s.Regional().DecimalSeparator);
    if (!amount)
        raiseNotDecimal(a[0]);
    return formatCurrencyCodes(a[1], *amount, dec, thou);
}

QString fnConcat(TScripting&, TFnArgs a)
{
    if (a.size() == 1)
        return a[0];
    qsizetype len = 0;
    for (const QString& s : a)
        len += s.size();
    if (len > TScripting::kMaxResultLength)
        raiseTooLong();
    QString r;
    r.reserve(len);
    for (const QString& s : a)
        r += s;
    return r;
}

QString fnCut(TScripting&, TFnArgs a)
{
    needArgs(a, 3, u"Cut");
    const int32_t start = whole(a[1]);
    const int32_t count = whole(a[2]);
    return piece(a[0], start, count);
}

QString fnFrac(TScripting&, TFnArgs a)
{
    const double v = number(a[0]);
    return TScripting::FormatNumber(v - std::trunc(v));
}

QString fnCutLeft(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"CutLeft");
    const int64_t len = a[0].size();
    const int64_t n = std::clamp<int64_t>(whole(a[1]), 1, std::max<int64_t>(len, 1));
    return a[0].left(static_cast<qsizetype>(n));
}

QString fnCutRight(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"CutRight");
    const int64_t len = a[0].size();
    const int64_t n = std::clamp<int64_t>(whole(a[1]), 1, std::max<int64_t>(len, 1));
    return a[0].mid(static_cast<qsizetype>(n - 1));
}

QString fnReplace(TScripting&, TFnArgs a)
{
    needArgs(a, 5, u"Replace");
    const QString& pattern = a[1];
    if (pattern.isEmpty())
        return a[0];
    const bool all = TScripting::StrToBoolDef(a[3], false);
    const Qt::CaseSensitivity cs = TScripting::StrToBoolDef(a[4], false) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString r = a[0];
    if (all) {
        // Know the size before building it: many short matches with a long
        // replacement would otherwise grow without check.
        const qsizetype grow = a[2].size() - pattern.size();
        if (grow > 0) {
            qsizetype count = 0;
            for (qsizetype at = r.indexOf(pattern, 0, cs); at >= 0; at = r.indexOf(pattern, at + pattern.size(), cs))
                ++count;
            if (r.size() + count * grow > TScripting::kMaxResultLength)
                raiseTooLong();
        }
        return r.replace(pattern, a[2], cs);
    }
    const qsizetype at = r.indexOf(pattern, 0, cs);
    if (at >= 0)
        r.replace(at, pattern.size(), a[2]);
    return r;
}

QString fnVar(TScripting& s, TFnArgs a)
{
    if (a.size() >= 2) {
        s.SetVariable(a[0], a[1]);
        return {};
    }
    return s.GetVariable(a[0]);
}

QString step(TScripting& s, TFnArgs a, bool up)
{
    const QString current = s.GetVariable(a[0]);
    const QString by = a.size() >= 2 ? a[1] : QStringLiteral("1");
    const double x = number(current);
    const double y = number(by);
    s.SetVariable(a[0], TScripting::FormatNumber(checked(up ? x + y : x - y)));
    return {};
}

QString fnInc(TScripting& s, TFnArgs a) { return step(s, a, true); }
QString fnDec(TScripting& s, TFnArgs a) { return step(s, a, false); }

QString fnSubstring(TScripting&, TFnArgs a)
{
    needArgs(a, 2, u"Substring");
    const int64_t len = a[0].size();
    int64_t start = whole(a[1]);
    int64_t count = a.size() >= 3 ? whole(a[2]) : len;
    if (start < 0)
        start = len + start + 1;
    if (count < 0)
        count = len + count - start + 1;
    return piece(a[0], start, count);
}

} // namespace

void TScripting::RegisterFunctions()
{
    struct Entry {
        const char16_t* name;
        TFnHandler handler;
    };
    static const Entry table[] = {
        {u"LowerCase", fnLowerCase},   {u"UpperCase", fnUpperCase}, {u"FirstUpperCase", fnFirstUpperCase},
        {u"ResultSet", fnFieldValue},  {u"FormatDateTime", fnFormatDateTime}, {u"Mask", fnMask},
        {u"Now", fnNow},               {u"Date", fnDate},           {u"Time", fnTime},
        {u"Trim", fnTrim},             {u"PadLeft", fnPadLeft},     {u"PadRight", fnPadRight},
        {u"Int", fnInt},               {u"RoundTo", fnRoundTo},     {u"+", fnAdd},
        {u"-", fnSub},                 {u"Currency", fnCurrency},   {u"@", fnConcat},
        {u"FieldValue", fnFieldValue}, {u"Count", fnCount},         {u"Sum", fnSum},
        {u"Max", fnMax},               {u"Min", fnMin},             {u"*", fnMul},
        {u"%", fnDiv},                 {u"Cut", fnCut},             {u"Frac", fnFrac},
        {u"CutLeft", fnCutLeft},       {u"CutRight", fnCutRight},   {u"Replace", fnReplace},
        {u"Var", fnVar},               {u"++", fnInc},              {u"--", fnDec},
        {u"Substring", fnSubstring},
    };
    for (const Entry& e : table)
        FRegistry.Register(QString::fromUtf16(e.name), e.handler, this);
}
