// The built address of the database worker's script (the build's database-worker plugin answers it).
declare module "virtual:database-worker-url" {
  const url: string;
  export default url;
}
