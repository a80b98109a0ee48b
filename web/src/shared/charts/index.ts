export { ProgressRing, type ProgressRingProps } from "./ProgressRing";
export { BarChart, type Bar, type BarChartProps, type BarSegment } from "./BarChart";
export { HeatSquares, type HeatDay } from "./HeatSquares";
export { LineChart, type LinePoint } from "./LineChart";
export { BarList, type BarRow } from "./BarList";
