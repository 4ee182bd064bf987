#!/usr/bin/env python3
"""An independent reading of a RazeRir job file, from the rules of the job
records (not from the program's code), with xml.dom.minidom keeping every
white-space text node. Prints the result code and, for a job that loads,
its records in the canonical text the tests compare:

    razerir_oracle.py JOB.xml
"""
import re
import sys
import xml.dom.minidom
from xml.parsers.expat import ExpatError

GROUP_TYPES = {"LayoutSet": 1, "Rack": 2, "Well": 3, "Instrument": 9, "Patient": 10,
               "Results": 11, "Assay": 12, "Shape": 13}
GROUP_IDS = {"DotBlot": 1, "Chemistry": 4, "Zone": 5, "RazeRir": 6, "SoftwareInfo": 7,
             "SessionInfo": 8, "RoundRectangle": 13, "PatientCard": 14}
PARAM_IDS = {name: i for i, name in enumerate(
    ["", "", "", "", "", "Algorithm", "CX", "CY", "Name", "Number", "Type", "RoundHeight",
     "RoundWidth", "X", "Y", "Position", "Remarks", "ImgBlotStripPath", "Execution",
     "LastChangeDateTime", "ID", "User", "PhaseSelection", "DoctorHeader", "LaboratoryHeader",
     "SourcePosition", "Group", "Surname", "BirthDate", "Sex", "Note"]) if name}
SESSION = [20, 21, 19, 18, 22, 23, 24]
CARD = [26, 8, 27, 28, 29, 30]
ELEMENT, TEXT, CDATA = 1, 3, 4


def cut(text, size):
    """text cut to size - 1 bytes of UTF-8 without splitting a character"""
    return text.encode("utf-8")[: size - 1].decode("utf-8", "ignore")


def esc(text):
    return (text.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
            .replace("\t", "\\t"))


def attr(node, name):
    return node.getAttribute(name) if node.hasAttribute(name) else ""


def node_type(node):
    if node.nodeType != ELEMENT:
        return 0
    return 1 if node.tagName == "GROUP" else 2


def group_attr(node):
    """(id, type index, id index) of a GROUP element with attributes"""
    if node_type(node) != 1 or not node.attributes.length:
        return "", 0, 0
    gid, gtype = cut(attr(node, "ID"), 31), cut(attr(node, "TYPE"), 31)
    return gid, GROUP_TYPES.get(gtype, 0), GROUP_IDS.get(gid, 0)


def param_attr(node):
    """(id index, filter, content) of a PARAM-like element with attributes"""
    if node_type(node) != 2 or not node.attributes.length:
        return 0, "", ""
    first = node.firstChild
    content = first.data if first is not None and first.nodeType in (TEXT, CDATA) else ""
    return (PARAM_IDS.get(cut(attr(node, "ID"), 31), 0), cut(attr(node, "FILTER"), 32),
            cut(content, 256))


def params(node):
    return [p for p in node.childNodes if p.nodeType == ELEMENT and p.tagName == "PARAM"]


def number(text):
    m = re.match(r"\s*([+-]?\d+)", text)
    v = int(m.group(1)) if m else 0
    return max(-2**31, min(2**31 - 1, v))


class Refused(Exception):
    def __init__(self, code):
        self.code = code


def walk(doc):
    job = {"session": ("txxxr", {i: ("", "") for i in SESSION}), "instrument": "",
           "date": "", "patients": [], "table": []}
    paths = 0
    root = doc.documentElement
    if root is None or not root.childNodes:
        raise Refused(10)
    if group_attr(root)[2] != GROUP_IDS["RazeRir"]:
        raise Refused(11)
    for c in root.childNodes:
        gid, gtype, gidx = group_attr(c)
        if gidx == GROUP_IDS["SessionInfo"]:
            if not c.childNodes:
                continue
            session = {i: ("", "") for i in SESSION}
            for p in params(c):
                pid, pfilter, content = param_attr(p)
                if pid in session:
                    session[pid] = (pfilter, content)
                if pid == PARAM_IDS["Execution"]:
                    job["date"] = cut(content, 64)
            job["session"] = (cut(attr(c, "FILTER"), 32) if c.hasAttribute("FILTER")
                              else "txxxr", session)
        elif gtype == GROUP_TYPES["Instrument"]:
            job["instrument"] = gid
            for p in c.childNodes:
                if p.nodeType != ELEMENT:
                    continue
                if len(job["patients"]) == 50:
                    raise Refused(14)
                patient = {"id": cut(group_attr(p)[0], 24), "source": "",
                           "card": {i: ("", "") for i in CARD}, "has_card": 0, "assays": []}
                for k in p.childNodes:
                    t = node_type(k)
                    if t == 2:
                        pid, pfilter, content = param_attr(k)
                        if pid == PARAM_IDS["SourcePosition"]:
                            patient["source"] = cut(content, 64)
                    elif t == 1:
                        kid, ktype, kidx = group_attr(k)
                        if kidx == GROUP_IDS["PatientCard"]:
                            for q in params(k):
                                pid, pfilter, content = param_attr(q)
                                if pid in patient["card"]:
                                    patient["card"][pid] = (pfilter, content)
                                    patient["has_card"] = 1
                        elif ktype == GROUP_TYPES["Assay"] and k.childNodes:
                            assay = {"id": kid, "position": 0, "path": "", "remarks": ""}
                            use = False
                            for r in k.childNodes:
                                if not r.childNodes:
                                    continue
                                use = group_attr(r)[1] == GROUP_TYPES["Results"]
                                for g in r.childNodes:
                                    if not g.childNodes:
                                        continue
                                    for q in params(g):
                                        pid, pfilter, content = param_attr(q)
                                        if not use:
                                            continue
                                        if pid == PARAM_IDS["Position"]:
                                            assay["position"] = number(content)
                                        elif pid == PARAM_IDS["Remarks"]:
                                            assay["remarks"] = content
                                        elif pid == PARAM_IDS["ImgBlotStripPath"]:
                                            assay["path"] = content
                                            paths += 1
                            if use:
                                if len(patient["assays"]) == 50 or len(job["table"]) == 50:
                                    raise Refused(20)
                                patient["assays"].append(assay)
                                job["table"].append(assay)
                if patient["assays"]:
                    job["patients"].append(patient)
    if paths == 0:
        raise Refused(16)
    return job


def show(job):
    out = ["code 0", "instrument <%s>" % esc(job["instrument"]),
           "date <%s>" % esc(job["date"])]
    sfilter, session = job["session"]
    out.append("session <%s>" % esc(sfilter))
    for i in SESSION:
        out.append("  param %d <%s> <%s>" % (i, esc(session[i][0]), esc(session[i][1])))
    out.append("patients %d assays %d" % (len(job["patients"]), len(job["table"])))
    for p in job["patients"]:
        out.append("patient <%s> card %d source <%s> assays %d" % (
            esc(p["id"]), p["has_card"], esc(p["source"]), len(p["assays"])))
        for i in CARD:
            out.append("  card %d <%s> <%s>" % (i, esc(p["card"][i][0]), esc(p["card"][i][1])))
        for a in p["assays"]:
            out.append("  assay <%s> position %d path <%s> remarks <%s>" % (
                esc(a["id"]), a["position"], esc(a["path"]), esc(a["remarks"])))
    for a in job["table"]:
        out.append("table <%s> <%s>" % (esc(a["id"]), esc(a["path"])))
    return "\n".join(out) + "\n"


def main(argv):
    try:
        doc = xml.dom.minidom.parse(argv[1])
    except (ExpatError, ValueError, OSError):
        sys.stdout.write("code 9\n")
        return 0
    try:
        sys.stdout.write(show(walk(doc)))
    except Refused as r:
        sys.stdout.write("code %d\n" % r.code)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
