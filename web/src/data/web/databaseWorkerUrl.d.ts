// The built addresses of the database workers' scripts (the build's database-worker plugin answers them).
declare module "virtual:database-worker-url" {
  const url: string;
  export default url;
}

declare module "virtual:store-copy-worker-url" {
  const url: string;
  export default url;
}
