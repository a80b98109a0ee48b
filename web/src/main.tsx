import { boot } from "./app/boot";
import "./styles/app.css";

void boot();
