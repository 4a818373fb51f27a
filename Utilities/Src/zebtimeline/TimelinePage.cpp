// The HTML page: the model as JSON inside the page, drawn by the page's own
// script. Nothing is fetched: the content security policy forbids it.
#include "TimelineOutput.h"

namespace zeb::timeline {

namespace {

// The page up to the opening tag of the data element, a script of type application/json that the
// browser does not run. The content security policy allows only inline style and script, so the
// page needs nothing outside itself. The model JSON is written right after this text and must not
// contain "</script>", which JsonString prevents by escaping '<', '>' and '&'.
constexpr std::string_view kPageHead = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<title>Timer log timeline</title>
<style>
body { font: 13px/1.4 system-ui, sans-serif; margin: 0; color: #222; background: #fafafa; }
header { padding: 8px 12px; background: #263238; color: #eceff1; display: flex; gap: 16px; align-items: center; flex-wrap: wrap; }
header h1 { font-size: 16px; margin: 0; font-weight: 600; }
header button { font: inherit; min-width: 32px; }
#hint { opacity: .7; }
#scroller { overflow-x: auto; overflow-y: hidden; position: relative; border-bottom: 1px solid #ccc; cursor: grab; user-select: none; }
#scroller.dragging { cursor: grabbing; }
#canvas { position: relative; width: 100%; min-height: 40px; }
#axis { position: relative; height: 22px; border-bottom: 1px solid #bbb; background: #fff; }
.tick { position: absolute; top: 0; height: 22px; border-left: 1px solid #bbb; padding-left: 3px; font-size: 11px; color: #555; white-space: nowrap; }
.lane { position: relative; border-bottom: 1px solid #ddd; padding: 2px 0 6px; }
.lane-title { position: sticky; left: 0; display: inline-block; padding: 2px 8px; font-weight: 600; color: #37474f; white-space: nowrap; }
.bars { position: relative; }
.bar { position: absolute; height: 18px; box-sizing: border-box; border: 1px solid rgba(0,0,0,.25); border-radius: 2px; overflow: hidden; white-space: nowrap; text-overflow: ellipsis; font-size: 11px; line-height: 16px; padding: 0 3px; color: #111; min-width: 1px; }
.bar.timer { font-weight: 600; }
.bar.unclosed { border-style: dashed; }
.bar:hover { outline: 2px solid #000; z-index: 2; }
#tooltip { position: fixed; pointer-events: none; background: #263238; color: #fff; padding: 4px 8px; border-radius: 3px; font-size: 12px; display: none; z-index: 10; white-space: pre; }
section { padding: 8px 12px; }
table { border-collapse: collapse; background: #fff; }
th, td { border: 1px solid #ddd; padding: 2px 8px; text-align: left; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
h2 { font-size: 14px; margin: 8px 0; }
</style>
</head>
<body>
<header><h1>Timer log timeline</h1><span id="about"></span>
<span><button id="zoom-out" title="Zoom out (-)">&minus;</button> <button id="zoom-in" title="Zoom in (+)">+</button> <button id="zoom-fit" title="Fit (0)">Fit</button> <span id="zoom-level"></span></span>
<span id="hint">Ctrl + wheel or +/&minus; to zoom, drag to pan</span></header>
<div id="scroller"><div id="canvas"><div id="axis"></div><div id="lanes"></div></div></div>
<section><h2>Slowest steps</h2><table id="slowest"><thead><tr><th>ms</th><th>Timer</th><th>Step</th><th>Report</th><th>Line</th></tr></thead><tbody></tbody></table></section>
<div id="tooltip"></div>
<script id="timeline-data" type="application/json">)PAGE";

// Closes the data element, then adds a script that parses it. One scale for all lanes comes from
// the longest report or id timer, and bars are placed in percent of it, so zooming only widens the
// canvas and redraws the axis. Each span array is read by position: flag bit 1 means a timer, bit
// 2 means an unclosed timer, depth picks the bar's row, and name and step index into strings. The
// 25 longest steps fill the table. The body's data attributes count errors and bars and mark the
// page ready.
constexpr std::string_view kPageTail = R"PAGE(</script>
<script>
"use strict";
(function () {
  var errors = 0;
  window.addEventListener("error", function () { document.body.dataset.errors = String(++errors); });
  var data = JSON.parse(document.getElementById("timeline-data").textContent);
  var S = data.strings;
  var ROW = 20;
  var scroller = document.getElementById("scroller");
  var canvas = document.getElementById("canvas");
  var axis = document.getElementById("axis");
  var lanes = document.getElementById("lanes");
  var tooltip = document.getElementById("tooltip");
  var zoom = 1;

  // One time scale for every lane: the longest report (or id timer) fills the width.
  var scale = 1;
  data.reports.forEach(function (r) { scale = Math.max(scale, r.duration); });
  data.ids.forEach(function (t) { scale = Math.max(scale, t.ms); });

  function hue(text) {
    var h = 0;
    for (var i = 0; i < text.length; i++) h = (h * 31 + text.charCodeAt(i)) >>> 0;
    return h % 360;
  }
  function pct(ms) { return (ms / scale * 100) + "%"; }
  function bar(cls, label, start, ms, depth, color, tip) {
    var b = document.createElement("div");
    b.className = "bar " + cls;
    b.style.left = pct(start);
    b.style.width = pct(ms);
    b.style.top = (depth * ROW) + "px";
    b.style.background = color;
    b.textContent = label;
    b.dataset.label = label;
    b.dataset.tip = tip;
    return b;
  }
  function lane(title) {
    var l = document.createElement("div");
    l.className = "lane";
    var t = document.createElement("div");
    t.className = "lane-title";
    t.textContent = title;
    var b = document.createElement("div");
    b.className = "bars";
    l.appendChild(t);
    l.appendChild(b);
    lanes.appendChild(l);
    return b;
  }

  var steps = [];
  var barCount = 0;
  data.reports.forEach(function (r, ri) {
    var title = r.date + " " + r.time + "  \u2014  " + r.file + ":" + r.line + "  \u2014  " + r.duration + " ms";
    var bars = lane(title);
    bars.parentNode.dataset.report = String(ri);
    var depth = 0;
    r.spans.forEach(function (s) {
      var name = S[s[0]], step = S[s[1]], start = s[2], ms = s[3], d = s[4], flags = s[5], line = s[6];
      var timer = (flags & 1) !== 0;
      depth = Math.max(depth, d);
      var tip = (timer ? name : name + " - " + step) + "\n" + ms + " ms (" + start + " to " + (start + ms) + " ms)" +
                ((flags & 2) ? "\nno End row in the log" : "") + "\n" + r.file + ":" + line;
      var b = bar(timer ? "timer" : "step", timer ? name : step, start, ms, d,
                  "hsl(" + hue(name) + "," + (timer ? "55%,62%" : "60%,82%") + ")", tip);
      if (flags & 2) b.classList.add("unclosed");
      b.dataset.name = name;
      b.dataset.step = timer ? "" : step;
      b.dataset.ms = String(ms);
      bars.appendChild(b);
      barCount++;
      if (!timer) steps.push([ms, name, step, title, r.file + ":" + line]);
    });
    bars.style.height = ((depth + 1) * ROW) + "px";
  });
  if (data.ids.length) {
    var idBars = lane("Id timers (drawn from 0; the log gives their durations only)");
    data.ids.forEach(function (t, i) {
      var label = "Id " + t.id + " " + t.start;
      var b = bar("id", label, 0, t.ms, i, "hsl(" + hue(label) + ",40%,75%)",
                  label + "\n" + t.ms + " ms, ended with: " + t.end + "\n" + t.file + ":" + t.line);
      idBars.appendChild(b);
    });
    idBars.style.height = (data.ids.length * ROW) + "px";
  }

  steps.sort(function (a, b) { return b[0] - a[0]; });
  var tbody = document.querySelector("#slowest tbody");
  steps.slice(0, 25).forEach(function (s) {
    var tr = document.createElement("tr");
    s.forEach(function (v, i) {
      var td = document.createElement("td");
      td.textContent = String(v);
      if (i === 0) td.className = "num";
      tr.appendChild(td);
    });
    tbody.appendChild(tr);
  });
  document.getElementById("about").textContent =
      data.reports.length + " report" + (data.reports.length === 1 ? "" : "s") + ", " +
      data.ids.length + " id timer" + (data.ids.length === 1 ? "" : "s") + " from " + data.files.join(", ") +
      (data.warnings ? "  (" + data.warnings + " warning" + (data.warnings === 1 ? "" : "s") + " while reading)" : "");

  // The time axis: ticks at a round step, only across the visible part.
  function drawAxis() {
    var width = canvas.offsetWidth;
    if (!(width > 0)) return;
    var pxPerMs = width / scale;
    var stepMs = 1;
    var nice = [1, 2, 5];
    for (var k = 0; stepMs * pxPerMs < 90; k++) stepMs = nice[k % 3] * Math.pow(10, Math.floor(k / 3));
    var from = Math.floor(scroller.scrollLeft / pxPerMs / stepMs) * stepMs;
    var to = (scroller.scrollLeft + scroller.clientWidth) / pxPerMs;
    axis.textContent = "";
    for (var t = from; t <= to; t += stepMs) {
      var tick = document.createElement("div");
      tick.className = "tick";
      tick.style.left = (t * pxPerMs) + "px";
      tick.textContent = t >= 1000 ? (t / 1000) + " s" : t + " ms";
      axis.appendChild(tick);
    }
    document.getElementById("zoom-level").textContent = zoom >= 10 ? Math.round(zoom) + "\u00d7" : zoom.toFixed(1) + "\u00d7";
  }
  function setZoom(z, clientX) {
    var rect = scroller.getBoundingClientRect();
    var x = (clientX === undefined ? rect.left + scroller.clientWidth / 2 : clientX) - rect.left;
    var at = (scroller.scrollLeft + x) / canvas.offsetWidth;
    zoom = Math.min(Math.max(z, 1), 5000);
    canvas.style.width = (zoom * 100) + "%";
    scroller.scrollLeft = at * canvas.offsetWidth - x;
    drawAxis();
  }
  scroller.addEventListener("wheel", function (e) {
    if (!e.ctrlKey && !e.altKey) return;
    e.preventDefault();
    setZoom(zoom * (e.deltaY < 0 ? 1.25 : 0.8), e.clientX);
  }, { passive: false });
  scroller.addEventListener("scroll", drawAxis);
  window.addEventListener("resize", drawAxis);
  document.getElementById("zoom-in").onclick = function () { setZoom(zoom * 1.5); };
  document.getElementById("zoom-out").onclick = function () { setZoom(zoom / 1.5); };
  document.getElementById("zoom-fit").onclick = function () { setZoom(1); };
  document.addEventListener("keydown", function (e) {
    if (e.key === "+" || e.key === "=") setZoom(zoom * 1.5);
    else if (e.key === "-") setZoom(zoom / 1.5);
    else if (e.key === "0") setZoom(1);
  });
  var drag = null;
  scroller.addEventListener("mousedown", function (e) { drag = { x: e.clientX, left: scroller.scrollLeft }; scroller.classList.add("dragging"); });
  window.addEventListener("mouseup", function () { drag = null; scroller.classList.remove("dragging"); });
  window.addEventListener("mousemove", function (e) {
    if (drag) scroller.scrollLeft = drag.left - (e.clientX - drag.x);
  });
  lanes.addEventListener("mouseover", function (e) {
    var b = e.target.closest(".bar");
    if (!b) { tooltip.style.display = "none"; return; }
    tooltip.textContent = b.dataset.tip;
    tooltip.style.display = "block";
  });
  lanes.addEventListener("mousemove", function (e) {
    tooltip.style.left = (e.clientX + 12) + "px";
    tooltip.style.top = (e.clientY + 12) + "px";
  });
  lanes.addEventListener("mouseleave", function () { tooltip.style.display = "none"; });
  drawAxis();
  document.body.dataset.bars = String(barCount);
  document.body.dataset.ready = "1";
})();
</script>
</body>
</html>
)PAGE";

} // namespace

// Writes the head, one JSON object with files, warnings, strings, reports and ids, then the tail.
// The script reads this object by field names and array positions, so any change here needs the
// same change in kPageTail.
void WriteTimelinePage(const Timeline &model, Output &out) {
  // kPageHead ends inside the data element, so everything up to kPageTail becomes that element's
  // text, which the script parses.
  out.Put(kPageHead);
  out.Put("{\"files\":[");
  for (std::size_t i = 0; i < model.files.size(); ++i) {
    if (i)
      out.Put(',');
    // The script joins these names into the header line.
    out.Put(JsonString(model.files[i]));
  }
  out.Put("],\"warnings\":");
  // The script mentions warnings in the header only when this count is not zero.
  out.Int(static_cast<std::int64_t>(model.warningCount));
  out.Put(",\"strings\":[");
  // Strings go out in id order, so a span's name or step id is its index in this array, which is
  // what the script's S[s[0]] and S[s[1]] rely on.
  for (std::size_t i = 0; i < model.strings.size(); ++i) {
    if (i)
      out.Put(',');
    // JsonString turns every text into valid UTF-8 without '<', so bytes from a log in any code
    // page cannot break the markup or JSON.parse.
    out.Put(JsonString(model.Text(static_cast<std::uint32_t>(i))));
  }
  out.Put("],\n\"reports\":[");
  for (std::size_t r = 0; r < model.reports.size(); ++r) {
    const Report &report = model.reports[r];
    // Every report but the first is preceded by a comma, and each starts on its own line.
    out.Put(r ? ",\n{\"file\":" : "\n{\"file\":");
    // The report carries its file name itself, not an index. The script builds lane titles and
    // tooltips from it.
    out.Put(JsonString(model.files[report.file]));
    out.Put(",\"line\":");
    out.Int(static_cast<std::int64_t>(report.line));
    out.Put(",\"date\":");
    out.Put(JsonString(report.date));
    out.Put(",\"time\":");
    out.Put(JsonString(report.time));
    out.Put(",\"duration\":");
    // The report's duration sets its lane length and, through the longest one, the scale of every
    // lane.
    out.Int(report.duration);
    // Each span: name, step, start, duration, depth, flags, line.
    out.Put(",\"spans\":[");
    // Span times are the report's own milliseconds, with no ReportClock or shift, so every lane in
    // the page begins at 0. The positions written below must stay in step with the script's s[0]
    // to s[6].
    for (std::size_t s = 0; s < report.spans.size(); ++s) {
      const Span &span = report.spans[s];
      out.Put(s ? ",[" : "[");
      out.Int(span.name);
      out.Put(',');
      out.Int(span.step);
      out.Put(',');
      out.Int(span.start);
      out.Put(',');
      out.Int(span.duration);
      out.Put(',');
      // Depth picks the bar's row in its lane; the script sets the lane height from the deepest
      // span.
      out.Int(span.depth);
      out.Put(',');
      // Flags are written as their raw number, and the script tests them bit by bit.
      out.Int(span.flags);
      out.Put(',');
      out.Int(static_cast<std::int64_t>(span.line));
      out.Put(']');
    }
    out.Put("]}");
  }
  // Only found id timers are written; those the trace JSON shows as instants are absent from the
  // page. The script draws each one from 0 on its own row, in this order.
  out.Put("],\n\"ids\":[");
  bool first = true;
  for (const IdTimer &timer : model.idTimers) {
    if (!timer.found)
      continue;
    out.Put(first ? "\n{\"id\":" : ",\n{\"id\":");
    first = false;
    out.Int(timer.id);
    out.Put(",\"start\":");
    // The start text goes into the bar label, after "Id" and the id.
    out.Put(JsonString(model.Text(timer.startText)));
    out.Put(",\"end\":");
    // The end text appears only in the tooltip, after "ended with".
    out.Put(JsonString(model.Text(timer.endText)));
    out.Put(",\"ms\":");
    // This duration also counts toward the page-wide scale, so a long id timer shrinks every
    // report lane.
    out.Int(timer.duration);
    out.Put(",\"file\":");
    // As with reports, the file is written by name for the tooltip.
    out.Put(JsonString(model.files[timer.file]));
    out.Put(",\"line\":");
    out.Int(static_cast<std::int64_t>(timer.line));
    out.Put('}');
  }
  // Closes the ids array and the object; the tail then closes the data element.
  out.Put("]}");
  out.Put(kPageTail);
}

} // namespace zeb::timeline
